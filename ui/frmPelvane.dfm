object frmPelvane: TfrmPelvane
  Left = 0
  Top = 0
  BorderStyle = bsDialog
  Caption = 'Pelvane'
  ClientHeight = 528
  ClientWidth = 537
  Color = clBtnFace
  Font.Charset = DEFAULT_CHARSET
  Font.Color = clWindowText
  Font.Height = -12
  Font.Name = 'Segoe UI'
  Font.Style = []
  Position = poScreenCenter
  PixelsPerInch = 96
  TextHeight = 15
  OnCreate = FormCreate
  object Label3: TLabel
    AlignWithMargins = True
    Left = 3
    Top = 243
    Width = 531
    Height = 55
    Margins.Top = 20
    Align = alTop
    Alignment = taCenter
    AutoSize = False
    Caption = 'Remove or change shortcut overlay arrows. Please select your'#13#10'preferred arrow style.'
    Color = 16744448
    Font.Charset = ANSI_CHARSET
    Font.Color = 15329769
    Font.Height = -16
    Font.Name = 'Segoe UI'
    Font.Style = []
    ParentColor = False
    Transparent = False
    Layout = tlCenter
  end
  object Label1: TLabel
    AlignWithMargins = True
    Left = 3
    Top = 148
    Width = 531
    Height = 30
    Align = alTop
    Alignment = taCenter
    Caption = 'Pelvane'
    Font.Charset = DEFAULT_CHARSET
    Font.Color = clWindowText
    Font.Height = -21
    Font.Name = 'Segoe UI'
    Font.Style = []
  end
  object Label2: TLabel
    AlignWithMargins = True
    Left = 3
    Top = 205
    Width = 531
    Height = 15
    Align = alTop
    Alignment = taCenter
    Caption = 'for Windows Vista, 7, 8 and Windows 10+'
  end
  object vantrelLinkLabel1: TvantrelLinkLabel
    AlignWithMargins = True
    Left = 3
    Top = 505
    Width = 531
    Height = 13
    Cursor = crHandPoint
    Margins.Bottom = 10
    Align = alBottom
    Alignment = taCenter
    Caption = 'Donationware by vantrel software gmbh'
    Font.Charset = DEFAULT_CHARSET
    Font.Color = 10055424
    Font.Height = -11
    Font.Name = 'Tahoma'
    Font.Style = [fsBold, fsUnderline]
    OnClick = vantrelLinkLabel1Click
  end
  object Image4: TImage
    AlignWithMargins = True
    Left = 3
    Top = 20
    Width = 531
    Height = 105
    Cursor = crHandPoint
    Margins.Top = 20
    Margins.Bottom = 20
    Align = alTop
    Center = True
    Picture.Data = @'logo.png'
    OnClick = Image4Click
  end
  object lblVersion: TLabel
    AlignWithMargins = True
    Left = 3
    Top = 184
    Width = 531
    Height = 15
    Align = alTop
    Alignment = taCenter
    Caption = 'Version'
  end
  object btnApply: TcxButton
    AlignWithMargins = True
    Left = 50
    Top = 415
    Width = 437
    Height = 35
    Margins.Left = 50
    Margins.Right = 50
    Align = alTop
    Caption = 'Apply'
    Font.Charset = ANSI_CHARSET
    Font.Color = clWindowText
    Font.Height = -13
    Font.Name = 'Segoe UI Black'
    Font.Style = [fsBold]
    TabOrder = 0
    OnClick = btnApplyClick
  end
  object btnCancel: TcxButton
    AlignWithMargins = True
    Left = 50
    Top = 456
    Width = 437
    Height = 35
    Margins.Left = 50
    Margins.Right = 50
    Align = alTop
    Caption = 'Cancel'
    TabOrder = 1
    OnClick = btnCancelClick
  end
  object Panel1: TPanel
    Left = 0
    Top = 301
    Width = 537
    Height = 111
    Align = alTop
    BevelOuter = bvNone
    TabOrder = 2
    object Image1: TImage
      Left = 103
      Top = 16
      Width = 48
      Height = 48
      AutoSize = True
      Picture.Data = @'preview-arrow.png'
    end
    object Image2: TImage
      Left = 360
      Top = 16
      Width = 48
      Height = 48
      AutoSize = True
      Picture.Data = @'preview-no-arrow.png'
    end
    object Image3: TImage
      Left = 229
      Top = 16
      Width = 48
      Height = 48
      AutoSize = True
      Picture.Data = @'preview-small-arrow.png'
    end
    object rbtnArrow: TcxRadioButton
      Left = 103
      Top = 80
      Width = 90
      Height = 17
      Caption = 'Arrow'
      Checked = True
      Font.Charset = DEFAULT_CHARSET
      Font.Color = clWindowText
      Font.Height = -13
      Font.Name = 'Segoe UI'
      Font.Style = []
      TabOrder = 0
      TabStop = True
      Transparent = True
    end
    object rbtnNoArrow: TcxRadioButton
      Left = 360
      Top = 80
      Width = 121
      Height = 17
      Caption = 'No Arrow'
      Font.Charset = DEFAULT_CHARSET
      Font.Color = clWindowText
      Font.Height = -13
      Font.Name = 'Segoe UI'
      Font.Style = []
      TabOrder = 1
      Transparent = True
    end
    object rbtnSmallArrow: TcxRadioButton
      Left = 229
      Top = 80
      Width = 116
      Height = 17
      Caption = 'Small Arrow'
      Font.Charset = DEFAULT_CHARSET
      Font.Color = clWindowText
      Font.Height = -13
      Font.Name = 'Segoe UI'
      Font.Style = []
      TabOrder = 2
      Transparent = True
    end
  end
  object dxSkinController: TdxSkinController
    SkinName = 'vantrelWhite'
    UseImageSet = imsAlternate
  end
  object siLang: TsiLang
    Version = 7
    NumOfLanguages = 2
    LangNames.Strings = (
      'English'
      'German')
    Language = 'English'
    SmartExcludeProps.Strings = (
      'lblVersion.Caption')
    ExcludedProperties.Strings = (
      'Category'
      'SecondaryShortCuts'
      'HelpKeyword'
      'InitialDir'
      'HelpKeyword'
      'ActivePage'
      'ImeName'
      'DefaultExt'
      'FileName'
      'FieldName'
      'PickList'
      'DisplayFormat'
      'EditMask'
      'KeyList'
      'LookupDisplayFields'
      'DropDownSpecRow'
      'TableName'
      'DatabaseName'
      'IndexName'
      'MasterFields')
    StringsTypes.Strings = (
      'TIB_STRINGLIST'
      'TSTRINGLIST')
    TranslationData = @'translations.bin'
  end
end
