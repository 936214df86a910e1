unit Logging;

{ Numbered log lines on standard output. Lives in the project's unit
  directory, not beside the project. }

interface

procedure Log(const Text: string);

implementation

var
  LineNo: Integer = 0;

procedure Log(const Text: string);
begin
  Inc(LineNo);
  WriteLn(LineNo: 3, '  ', Text);
end;

end.
