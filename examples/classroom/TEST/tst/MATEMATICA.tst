* MATEMATICA - frazioni e percentuali
Quanto fa 3/4 + 1/4?
3
1/2
1
3/8
2
1

Qual è il 25% di 80?
4
20
25
32
40
1
2

Scrivi il risultato di 12 x 12.
0
144
2

Qual è la frazione equivalente a 0,5?
2
1/2
2/3
1
1

* La domanda seguente vale di più
Quale numero è primo?
5
21
27
29
33
39
3
3
fine
