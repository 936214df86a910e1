unit IntStacks;

{ A growable stack of integers. }

interface

type
  TIntStack = class
  private
    FItems: array of Integer;
    FCount: Integer;
  public
    procedure Push(Value: Integer);
    function Pop: Integer;
    function Peek: Integer;
    function IsEmpty: Boolean;
    property Count: Integer read FCount;
  end;

implementation

uses
  SysUtils;

procedure TIntStack.Push(Value: Integer);
begin
  if FCount = Length(FItems) then
    SetLength(FItems, 2 * FCount + 4);
  FItems[FCount] := Value;
  Inc(FCount);
end;

function TIntStack.Pop: Integer;
begin
  Result := Peek;
  Dec(FCount);
end;

function TIntStack.Peek: Integer;
begin
  if FCount = 0 then
    raise Exception.Create('The stack is empty');
  Result := FItems[FCount - 1];
end;

function TIntStack.IsEmpty: Boolean;
begin
  Result := FCount = 0;
end;

end.
