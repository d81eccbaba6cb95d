' Zan.BiLinkList through late binding, as any Automation client uses it.
On Error Resume Next

Function Contents(list)
    Dim text, i
    text = ""
    list.SetCurrToFirst
    For i = 1 To list.Count
        text = text & list.CurrItemData & " "
        list.SetCurrToNext
    Next
    Contents = Trim(text)
End Function

Set list = CreateObject("Zan.BiLinkList")
Check "creation", TakeError() = 0
Check "new list is empty", list.Count = 0
Check "new list: cursor is zero, first and last", list.IsCurrentZero And list.IsCurrentFirst And list.IsCurrentLast
list.DeleteCurr
list.SetCurrToNext
list.SetCurrToPrev
Check "empty list: cursor moves change nothing", list.Count = 0 And TakeError() = 0

list.Append 10
list.Append 20
list.Append 30
Check "appended in order", Contents(list) = "10 20 30" And list.Count = 3
list.SetCurrToLast
Check "append leaves the cursor on the new item", list.CurrItemData = 30
list.SetCurrToNext
Check "stepping past the end leaves no item", list.IsCurrentZero = True
Check "Boolean True is -1", CInt(list.IsCurrentZero) = -1

list.SetCurrToFirstOccurenceOfData 20
Check "find", list.CurrItemData = 20 And Not list.IsCurrentFirst And Not list.IsCurrentLast
list.DeleteCurr
Check "delete leaves the cursor on the next item", list.CurrItemData = 30
Check "after delete", Contents(list) = "10 30" And list.Count = 2

list.Append 10
list.FindAndDelete 10
Check "FindAndDelete removes the first from the front", Contents(list) = "30 10"
list.FindAndDelete 99
Check "FindAndDelete of a missing value", list.Count = 2
list.SetCurrToFirstOccurenceOfData 99
Check "finding a missing value leaves no item", list.IsCurrentZero

list.Count = 7
Check "Count is a stored value", list.Count = 7 And TakeError() = 0

list.Count = 2147483647
list.Append 1
Check "Append at the largest Count overflows", TakeError() = 6
Check "the overflowing Append changes nothing", list.Count = 2147483647

Set other = CreateObject("Zan.BiLinkList")
other.Append 5
other.Count = -2147483648
other.DeleteCurr
Check "DeleteCurr at the smallest Count overflows", TakeError() = 6
Check "after the item is gone, Count unchanged", other.IsCurrentZero And other.Count = -2147483648

Set list = Nothing
Check "release", TakeError() = 0
Summary
