{ Free Pascal's own scanner (fcl-passrc, unit PScanner) over a list of files, for the
  scanning benchmark to compare with. Usage: FpcScanBench LISTFILE [ROUNDS]
  LISTFILE names one file per line. Every file is read into memory first; then each one is
  scanned with every token delivered (whitespace and comments included) until tkEOF, ROUNDS
  times. Include files read as empty. A file that the scanner stops on with an error counts
  apart. Prints one line:
    files N completed C bytes B completed_bytes CB seconds S completed_seconds CS
  and then, for each such file, a line "stopped I" with its 0-based index in LISTFILE. }
program FpcScanBench;

{$mode objfpc}{$H+}

uses
  SysUtils, Classes, Linux, UnixType, PScanner;

type
  TMemoryResolver = class(TBaseFileResolver)
  public
    Text: string;
    function FindIncludeFileName(const AName: string): string; override;
    function FindResourceFileName(const AName: string): string; override;
    function FindSourceFile(const AName: string): TLineReader; override;
    function FindIncludeFile(const AName: string): TLineReader; override;
  end;

function TMemoryResolver.FindIncludeFileName(const AName: string): string;
begin
  Result := '';
end;

function TMemoryResolver.FindResourceFileName(const AName: string): string;
begin
  Result := '';
end;

function TMemoryResolver.FindSourceFile(const AName: string): TLineReader;
begin
  Result := TStringStreamLineReader.Create(AName, Text);
end;

function TMemoryResolver.FindIncludeFile(const AName: string): TLineReader;
begin
  Result := TStringStreamLineReader.Create(AName, '');
end;

function Seconds: Double;
var
  ts: TTimeSpec;
begin
  clock_gettime(CLOCK_MONOTONIC, @ts);
  Result := ts.tv_sec + ts.tv_nsec / 1e9;
end;

function LoadFile(const Name: string): string;
var
  Stream: TFileStream;
begin
  Result := '';
  Stream := TFileStream.Create(Name, fmOpenRead or fmShareDenyNone);
  try
    SetLength(Result, Stream.Size);
    if Length(Result) > 0 then
      Stream.ReadBuffer(Result[1], Length(Result));
  finally
    Stream.Free;
  end;
end;

{ Scans one text to its end; False when the scanner stops with an error. }
function ScanText(Resolver: TMemoryResolver; const Text: string): Boolean;
var
  Scanner: TPascalScanner;
begin
  Resolver.Text := Text;
  Scanner := TPascalScanner.Create(Resolver);
  try
    Scanner.SkipWhiteSpace := False;
    Scanner.SkipComments := False;
    try
      Scanner.OpenFile('source.pas');
      while Scanner.FetchToken <> tkEOF do ;
      Result := True;
    except
      Result := False;
    end;
  finally
    Scanner.Free;
  end;
end;

var
  Names: TStringList;
  Texts: array of string;
  Completed: array of Boolean;
  Resolver: TMemoryResolver;
  i, Round, Rounds, CompletedCount: Integer;
  Bytes, CompletedBytes: Int64;
  Start, Took, Total, CompletedTotal: Double;
begin
  if ParamCount < 1 then
  begin
    WriteLn(StdErr, 'usage: FpcScanBench LISTFILE [ROUNDS]');
    Halt(1);
  end;
  Rounds := 1;
  if ParamCount >= 2 then
    Rounds := StrToInt(ParamStr(2));
  Names := TStringList.Create;
  Resolver := TMemoryResolver.Create;
  try
    Names.LoadFromFile(ParamStr(1));
    SetLength(Texts, Names.Count);
    SetLength(Completed, Names.Count);
    Bytes := 0;
    for i := 0 to Names.Count - 1 do
    begin
      Texts[i] := LoadFile(Names[i]);
      Inc(Bytes, Length(Texts[i]));
    end;
    Total := 0;
    CompletedTotal := 0;
    for Round := 1 to Rounds do
      for i := 0 to Names.Count - 1 do
      begin
        Start := Seconds;
        Completed[i] := ScanText(Resolver, Texts[i]);
        Took := Seconds - Start;
        Total := Total + Took;
        if Completed[i] then
          CompletedTotal := CompletedTotal + Took;
      end;
    CompletedCount := 0;
    CompletedBytes := 0;
    for i := 0 to Names.Count - 1 do
      if Completed[i] then
      begin
        Inc(CompletedCount);
        Inc(CompletedBytes, Length(Texts[i]));
      end;
    WriteLn(Format('files %d completed %d bytes %d completed_bytes %d seconds %.9f completed_seconds %.9f',
      [Names.Count, CompletedCount, Bytes * Rounds, CompletedBytes * Rounds, Total, CompletedTotal]));
    for i := 0 to Names.Count - 1 do
      if not Completed[i] then
        WriteLn('stopped ', i);
  finally
    Resolver.Free;
    Names.Free;
  end;
end.
