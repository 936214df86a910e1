unit U;
interface
{$I self.inc}
type
  generic TList<T> = class
  end;
  TE = (a, b);
  TS = set of (c, d);
const K = 1;
var V: (e, f);
function F: Integer; overload;
property P: Integer read F;
implementation
end.
