object FormBanner: TFormBanner
  Caption = 'Tolvane demo'
  Width = 40
  Lines.Strings = (
    'Shapes and their areas'
    'Edit me, then save')
end
