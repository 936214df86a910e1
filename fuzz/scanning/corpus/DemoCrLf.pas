unit Demo;

{ The demo unit: uses SysUtils in a comment,
  and a string that holds 'uses' below. }

interface

uses
  SysUtils, // strings and files
  Classes;

const
  Greeting = 'uses interface; implementation';

implementation

uses
  Windows;

end.
