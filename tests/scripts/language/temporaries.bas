' A value computed in a line may carry the result of the next operator; the
' order of the operands, whether "+" adds or joins, the 32-bit wrap and the
' variables the line reads must not notice.
sub main(ObjectArray args[10])
  Object a
  Object b
  a = 7
  b = 3
  println((a * 2) - (b + 1))
' expect: println:10
  println((b + 1) - (a * 2))
' expect: println:-10
  println((a - b) / (b - 1))
' expect: println:2
  println(("x" + a) + ("y" + b))
' expect: println:x7y3
  println((a + b) + ("y" + b))
' expect: println:10
  println(("1" + "2") + 3)
' expect: println:123
  println((a == 7) + (b == 3))
' expect: println:11
  println(2147483647 + (a - 6))
' expect: println:-2147483648
  b = (a + 1) * (a + 1)
  println(b)
' expect: println:64
  println(a)
' expect: println:7
  println(twice(a + 1) + twice(b))
' expect: println:144
  println(a + b)
' expect: println:71
endsub
sub twice(Object n)
  return (n + 0) * 2
endsub
