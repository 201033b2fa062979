* ITALIANO - grammatica
Qual è il plurale di "uovo"?
3
Uovi
Uova
Uove
2
1

Quale di queste parole è un avverbio?
3
Velocemente
Veloce
Velocità
1
1

In "Il gatto dorme", qual è il soggetto?
2
Il gatto
Dorme
1
1

Quale parola è scritta correttamente: perché o perchè?
2
perché
perchè
1
2
FINE
