# SPDX-License-Identifier: MIT
# The same printer bytes as a 2-3/4 Inch batch run of a business file:
# a six-line body padded with blank lines, then twelve blank lines.
BEGIN { FS = "\",\""; ORS = "\r\n" }
{
  sub(/\r$/, ""); sub(/^"/, ""); sub(/"$/, "")
  n = 0
  print $1; n++
  if ($2 != "") { print "Attn: " $2; n++ }
  if ($3 != "") { print $3; n++ }
  if ($4 != "") { print $4; n++ }
  print $5 ", " $6 " " $7; n++
  for (; n < 18; n++) print " "
}
