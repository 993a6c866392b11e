#include "textos/tabelas.hpp"

namespace zerezi::textos {
namespace {
constexpr Traducao kLinhas[] = {
    {"A IA quer sua opinião", "The AI wants your opinion", "La IA quiere tu opinión", "AI があなたの意見を求めています"},
    {"Outra", "Other", "Otra", "その他"},
    {"Escreva sua resposta", "Write your answer", "Escribe tu respuesta", "回答を入力してください"},
    {"Enviar resposta", "Send answer", "Enviar respuesta", "回答を送信"},
    {"Sem resposta, a IA segue pela opção mais segura e conta qual escolheu.",
     "Without an answer, the AI goes with the safest option and tells you which one it chose.",
     "Sin respuesta, la IA sigue con la opción más segura y cuenta cuál eligió.",
     "回答がない場合、AI は最も安全な選択肢で進め、どれを選んだかを伝えます。"},
    {"Deixar a IA decidir", "Let the AI decide", "Dejar que la IA decida", "AI に任せる"},
};
RegistroDeTabela registro(kLinhas);
} // namespace
} // namespace zerezi::textos
