unit Shapes;

{ Plane figures with an area and a name. }

interface

type
  TShape = class
  public
    function Area: Double; virtual; abstract;
    function Name: string; virtual; abstract;
  end;

  TCircle = class(TShape)
  private
    FRadius: Double;
  public
    constructor Create(Radius: Double);
    function Area: Double; override;
    function Name: string; override;
  end;

  TRectangle = class(TShape)
  private
    FWidth, FHeight: Double;
  public
    constructor Create(Width, Height: Double);
    function Area: Double; override;
    function Name: string; override;
  end;

implementation

constructor TCircle.Create(Radius: Double);
begin
  inherited Create;
  FRadius := Radius;
end;

function TCircle.Area: Double;
begin
  Result := Pi * FRadius * FRadius;
end;

function TCircle.Name: string;
begin
  Result := 'circle';
end;

constructor TRectangle.Create(Width, Height: Double);
begin
  inherited Create;
  FWidth := Width;
  FHeight := Height;
end;

function TRectangle.Area: Double;
begin
  Result := FWidth * FHeight;
end;

function TRectangle.Name: string;
begin
  Result := 'rectangle';
end;

end.
