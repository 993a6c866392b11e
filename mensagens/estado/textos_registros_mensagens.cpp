// Translations of the inbox records' texts and of the template checks.
#include "textos/tabelas.hpp"

namespace zerezi::textos::textos_registros_mensagens_detalhe {

constexpr Traducao kLinhas[] = {
    {"Mensagem ocultada (conteúdo impróprio)", "Message hidden (inappropriate content)",
     "Mensaje oculto (contenido inapropiado)", "メッセージを非表示にしました(不適切な内容)"},
    {"Visitante", "Visitor", "Visitante", "訪問者"},
    {"O nome do modelo usa só letras minúsculas, números e _ (ex.: lembrete_pedido).",
     "The template name uses only lower-case letters, digits and _ (e.g. lembrete_pedido).",
     "El nombre de la plantilla usa solo minúsculas, números y _ (ej.: lembrete_pedido).",
     "テンプレート名には小文字、数字、_ のみを使えます(例: lembrete_pedido)。"},
    {"Escreva o texto do modelo (até 1024 caracteres).", "Write the template text (up to 1024 characters).",
     "Escribe el texto de la plantilla (hasta 1024 caracteres).", "テンプレートの本文を入力してください(1024 文字まで)。"},
    {"As variáveis precisam ser {{1}}, {{2}}… em sequência.", "Variables must be {{1}}, {{2}}… in sequence.",
     "Las variables deben ser {{1}}, {{2}}… en secuencia.", "変数は {{1}}、{{2}}… の順番にしてください。"},
    {"A Meta não aceita o texto começando ou terminando com uma variável.",
     "Meta does not accept a text that starts or ends with a variable.",
     "Meta no acepta un texto que empiece o termine con una variable.",
     "Meta は変数で始まる、または終わる本文を受け付けません。"},
    {"Dê um exemplo para cada variável; a Meta usa na análise.",
     "Give an example for each variable; Meta uses it in the review.",
     "Da un ejemplo para cada variable; Meta lo usa en la revisión.",
     "変数ごとに例を入力してください。Meta が審査で使います。"},
    {"Cabeçalho e rodapé: até 60 caracteres, sem variáveis.", "Header and footer: up to 60 characters, no variables.",
     "Encabezado y pie: hasta 60 caracteres, sin variables.", "ヘッダーとフッター: 60 文字まで、変数は使えません。"},
};
const RegistroDeTabela registro(kLinhas);

} // namespace zerezi::textos::textos_registros_mensagens_detalhe
