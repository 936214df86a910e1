library L;
uses
  A in 'a.pas' {FormA},
  B in 'b.pas';
begin end.
