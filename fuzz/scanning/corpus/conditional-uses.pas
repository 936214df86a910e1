unit C;
interface
uses
  A, {$IFDEF X} {$IFDEF Y} B; {$ELSE} C, D; {$ENDIF} {$ELSEIF defined(Z)} E; {$ELSE} F; {$ENDIF}
implementation
uses {$IFNDEF X} G, {$ENDIF} H (*$IF defined(W)*), I; (*$ELSE*); (*$IFEND*)
end.
