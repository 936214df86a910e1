unit TextUtils;

{ Small string helpers shared by the demo projects. }

interface

function Capitalize(const S: string): string;
function RepeatText(const S: string; Count: Integer): string;
function PadRight(const S: string; Width: Integer): string;

implementation

uses
  SysUtils;

function Capitalize(const S: string): string;
begin
  Result := LowerCase(S);
  if Result <> '' then
    Result[1] := UpCase(Result[1]);
end;

function RepeatText(const S: string; Count: Integer): string;
var
  I: Integer;
begin
  Result := '';
  for I := 1 to Count do
    Result := Result + S;
end;

function PadRight(const S: string; Width: Integer): string;
begin
  Result := S;
  if Length(Result) < Width then
    Result := Result + StringOfChar(' ', Width - Length(Result));
end;

end.
