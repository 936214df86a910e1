unit StrTools;

{ The string tools that the DemoTools package offers. }

interface

uses
  TextUtils;

function Initials(const FullName: string): string;
function Banner(const Title: string): string;

implementation

function Initials(const FullName: string): string;
var
  I: Integer;
  AtWordStart: Boolean;
begin
  Result := '';
  AtWordStart := True;
  for I := 1 to Length(FullName) do
  begin
    if FullName[I] = ' ' then
      AtWordStart := True
    else if AtWordStart then
    begin
      Result := Result + UpCase(FullName[I]);
      AtWordStart := False;
    end;
  end;
end;

function Banner(const Title: string): string;
begin
  Result := RepeatText('*', 3) + ' ' + Capitalize(Title) + ' ' + RepeatText('*', 3);
end;

end.
