#include "textos/tabelas.hpp"

namespace zerezi::textos {
namespace {
constexpr Traducao kLinhas[] = {
    {"O código tem 8 letras e números.", "The code has 8 letters and numbers.", "El código tiene 8 letras y números.", "コードは英数字 8 文字です。"},
    {"Este pacote veio de outra versão do app.", "This package came from another version of the app.", "Este paquete vino de otra versión de la app.", "このパッケージは別のバージョンのアプリから来ました。"},
    {"Não reconheci este pacote de pareamento.", "I did not recognise this pairing package.", "No reconocí este paquete de emparejamiento.", "このペアリングパッケージを認識できませんでした。"},
    {"Este pareamento expirou. Gere outro no computador.", "This pairing has expired. Create another on the computer.", "Este emparejamiento expiró. Genera otro en la computadora.", "このペアリングは期限切れです。コンピューターで新しく作成してください。"},
    {"Código incorreto.", "Incorrect code.", "Código incorrecto.", "コードが正しくありません。"},
    {"O servidor de pareamento não respondeu.", "The pairing server did not respond.", "El servidor de emparejamiento no respondió.", "ペアリングサーバーが応答しませんでした。"},
};
RegistroDeTabela registro(kLinhas);
} // namespace
} // namespace zerezi::textos
