program DemoApp;

{$APPTYPE CONSOLE}

uses
  SysUtils,
  Logging,
  Shapes in 'Shapes.pas',
  Greeting in 'Greeting.pas',
  BannerForm in 'BannerForm.pas' {FormBanner};

{$I DemoConfig.inc}

var
  Banner: TFormBanner;
  Figures: array[0..1] of TShape;
  I: Integer;
begin
  Banner := TFormBanner.Create(nil);
  try
    Banner.Print;
  finally
    Banner.Free;
  end;
  Figures[0] := TCircle.Create(1.5);
  Figures[1] := TRectangle.Create(2, 3);
  for I := Low(Figures) to High(Figures) do
  begin
    Log(Describe(Figures[I].Name, Figures[I].Area));
    Figures[I].Free;
  end;
  Log(DescribeUnitCircle);
  Log(DemoTitle + ' done');
end.
