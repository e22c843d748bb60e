# The kitchen-board kit: what the two kitchen boards, the history and the returns page are built from (the
# board visit and the cook's actions, the cards, the top bar with its keyboard, the connection guard and the
# debug view). Each folder lists its own files; a feature may use the kit, and the kit builds only on
# features/shared.
