unit MathUtils;

{ Integer helpers shared by the demo projects. }

interface

function Clamp(Value, Low, High: Integer): Integer;
function Gcd(A, B: Integer): Integer;
function IsPrime(N: Integer): Boolean;

implementation

function Clamp(Value, Low, High: Integer): Integer;
begin
  if Value < Low then
    Result := Low
  else if Value > High then
    Result := High
  else
    Result := Value;
end;

function Gcd(A, B: Integer): Integer;
var
  T: Integer;
begin
  A := Abs(A);
  B := Abs(B);
  while B <> 0 do
  begin
    T := A mod B;
    A := B;
    B := T;
  end;
  Result := A;
end;

function IsPrime(N: Integer): Boolean;
var
  D: Integer;
begin
  Result := N > 1;
  D := 2;
  while Result and (D * D <= N) do
  begin
    Result := N mod D <> 0;
    Inc(D);
  end;
end;

end.
