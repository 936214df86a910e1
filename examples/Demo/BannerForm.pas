unit BannerForm;

{ The banner the program prints first. Its caption, width and lines live in
  the form file BannerForm.dfm, which is loaded when the form is created. }

interface

uses
  Classes;

type
  TFormBanner = class(TComponent)
  private
    FCaption: string;
    FWidth: Integer;
    FLines: TStrings;
    procedure SetLines(Value: TStrings);
  public
    constructor Create(AOwner: TComponent); override;
    destructor Destroy; override;
    procedure Print;
  published
    property Caption: string read FCaption write FCaption;
    property Width: Integer read FWidth write FWidth;
    property Lines: TStrings read FLines write SetLines;
  end;

implementation

uses
  TextUtils;

{$R *.dfm}

constructor TFormBanner.Create(AOwner: TComponent);
begin
  inherited Create(AOwner);
  FLines := TStringList.Create;
  if not InitInheritedComponent(Self, TComponent) then
    raise EResNotFound.Create('The form file of TFormBanner is missing');
end;

destructor TFormBanner.Destroy;
begin
  FLines.Free;
  inherited Destroy;
end;

procedure TFormBanner.SetLines(Value: TStrings);
begin
  FLines.Assign(Value);
end;

procedure TFormBanner.Print;
var
  I: Integer;
begin
  WriteLn(RepeatText('=', FWidth));
  WriteLn(PadRight(FCaption, FWidth));
  for I := 0 to FLines.Count - 1 do
    WriteLn(PadRight(FLines[I], FWidth));
  WriteLn(RepeatText('=', FWidth));
end;

end.
