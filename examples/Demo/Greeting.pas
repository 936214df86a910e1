unit Greeting;

{ Describes a shape in a sentence. }

interface

function Describe(const ShapeName: string; Area: Double): string;
function DescribeUnitCircle: string;

implementation

uses
  SysUtils, Shapes;

{$I DemoConfig.inc}

function Describe(const ShapeName: string; Area: Double): string;
begin
  Result := Format('A %s of area %.*f', [ShapeName, AreaDecimals, Area]);
end;

function DescribeUnitCircle: string;
var
  Circle: TCircle;
begin
  Circle := TCircle.Create(1);
  try
    Result := Describe('unit ' + Circle.Name, Circle.Area);
  finally
    Circle.Free;
  end;
end;

end.
