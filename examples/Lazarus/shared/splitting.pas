unit splitting;

{$mode objfpc}{$H+}

interface

type
  TWords = array of string;

function SplitWords(const Text: string): TWords;

implementation

function SplitWords(const Text: string): TWords;
var
  I: Integer;
  Word: string;
begin
  Result := nil;
  Word := '';
  for I := 1 to Length(Text) + 1 do
    if (I > Length(Text)) or (Text[I] = ' ') then
    begin
      if Word <> '' then
      begin
        SetLength(Result, Length(Result) + 1);
        Result[High(Result)] := Word;
      end;
      Word := '';
    end
    else
      Word := Word + Text[I];
end;

end.
