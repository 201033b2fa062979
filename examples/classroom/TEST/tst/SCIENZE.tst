* SCIENZE - il corpo umano e le piante
* Test della classe seconda, scritto con il vecchio programma

Quante sono le camere del cuore umano?
4
Due
Tre
Quattro
Cinque
3
1

Quale organo filtra il sangue e produce l'urina?
3
Il fegato
Il rene
Il polmone
2
2

Dove avviene la fotosintesi nella pianta?
3
Nelle radici
Nelle foglie
Nei fiori
2
1

* Domanda aperta: la risposta si scrive
Come si chiama il pigmento verde delle piante?
0
"Clorofilla"
3

Qual è l'osso più lungo del corpo umano?
4
L'omero
La tibia
Il femore
Il perone
3
2
FINE
