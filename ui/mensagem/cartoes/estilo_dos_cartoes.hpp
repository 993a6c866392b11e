#pragma once
// The look of the cards of an answer, installed with the first card.
namespace zerezi {

void instalarEstiloDosCartoes();

} // namespace zerezi
