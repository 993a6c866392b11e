// Translations of the start-up's own texts.
#include "textos/tabelas.hpp"

namespace zerezi::textos {
namespace {

constexpr Traducao kLinhas[] = {
    {"Aprovar antes de gravar", "Approve before saving", "Aprobar antes de guardar", "保存する前に承認"},
    {"O código de pareamento foi cancelado depois de tentativas erradas. Gere um novo código se você está conectando um navegador.", "The pairing code was cancelled after wrong attempts. Generate a new code if you are connecting a browser.", "El código de emparejamiento se canceló tras intentos incorrectos. Genera un código nuevo si estás conectando un navegador.", "誤った入力が続いたため、ペアリングコードを取り消しました。ブラウザーを接続する場合は新しいコードを生成してください。"},
};

RegistroDeTabela registro(kLinhas);

} // namespace
} // namespace zerezi::textos
