' Zan.clsPlugin through its default interface _clsPlugin, with Hubkit.dll as
' the framework.
On Error Resume Next

Const Trail = "Vantor Plugin - Meshpatch.clsPlugin.IPlug_Undo"

Set plugin = CreateObject("Zan.clsPlugin")
Check "creation " & Err.Description, TakeError() = 0
Check "plug-in type", plugin.IPlug_PluginType = 2
Check "compatible version", plugin.IPlug_CompatibleVantorVersion = 0
Check "never active", plugin.IPlug_PluginActive = False
Check "no caption before SetHost", plugin.IPlug_Caption = ""
Check "getters do not fail", TakeError() = 0

plugin.IPlug_MyPluginIndex = 42
Check "plug-in index", plugin.IPlug_MyPluginIndex = 42
' Not "second": that names VBScript's function Second, and Set on it fails with 445.
Set another = CreateObject("Zan.clsPlugin")
Check "a second plug-in in the apartment " & Err.Description, TakeError() = 0
Check "the index is the apartment's", another.IPlug_MyPluginIndex = 42
Set another = Nothing
Err.Clear

' VBScript passes a variable by reference only to VARIANT parameters; for the
' typed by-reference ones of these members it passes values, in parentheses.
Dim index, button, shift, x, y
index = 1: button = 2: shift = 3: x = 4.5: y = -1
Check "mouse up returns False", plugin.IPlug_ViewPortMouseUp((index), (button), (shift), (x), (y)) = False
Check "mouse up succeeds", TakeError() = 0
Check "mouse down returns False", plugin.IPlug_ViewPortMouseDown((index), (button), (shift), (x), (y)) = False
Check "mouse down succeeds", TakeError() = 0
Check "mouse move returns False", plugin.IPlug_ViewPortMouseMove((index), (button), (shift), (x), (y)) = False
Check "mouse move succeeds", TakeError() = 0
plugin.IPlug_ViewPortClick (index)
Check "click", TakeError() = 0
plugin.IPlug_ViewPortPaint 0, 0
Check "paint", TakeError() = 0
plugin.IPlug_SetRootGroup 5
Check "root group", TakeError() = 0
plugin.IPlug_ResetPlugParent
Check "reset parent", TakeError() = 0

plugin.IPlug_Undo
Check "undo of nothing is error 91", Err.Number = 91
Check "its source is the trail", Err.Source = Trail
Check "its description", Err.Description = "Object variable or With block variable not set"
Err.Clear
plugin.IPlug_Redo
Check "redo of nothing is error 91", TakeError() = 91

' Any object serves as the host object; an expression passes it by value.
plugin.IPlug_SetHost CreateObject("Hubkit.UndoStack")
Check "SetHost", TakeError() = 0
Check "caption after SetHost", plugin.IPlug_Caption = "Meshpatch"

Set plugin = Nothing
Check "release", TakeError() = 0
Summary
