unit counting;

{$mode objfpc}{$H+}

interface

function CountWords(const Text: string): Integer;

implementation

uses
  splitting;

function CountWords(const Text: string): Integer;
begin
  Result := Length(SplitWords(Text));
end;

end.
