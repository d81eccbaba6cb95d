' Shared checks, put in front of every script by run-vbs (Wine's VBScript has no ExecuteGlobal).
Dim passed, failed
passed = 0
failed = 0

Sub Check(name, ok)
    If ok Then
        passed = passed + 1
    Else
        failed = failed + 1
        WScript.Echo "FAILED: " & name
    End If
End Sub

' The error of the last statement, then cleared.
Function TakeError()
    TakeError = Err.Number
    Err.Clear
End Function

Sub Summary()
    WScript.Echo passed & " passed, " & failed & " failed"
End Sub
