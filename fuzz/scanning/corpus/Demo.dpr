program Demo;

uses
  Forms,
  Main in 'Main.pas' {FormMain},
  Data in 'Data.pas';

{$R *.res}

begin
  Application.Run;
end.
