program Tally;

{$mode objfpc}{$H+}

uses
  counting;

begin
  WriteLn(CountWords('one two  three'));
end.
