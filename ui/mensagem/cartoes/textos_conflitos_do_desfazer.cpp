#include "textos/tabelas.hpp"

namespace zerezi::textos {
namespace {

constexpr Traducao kLinhasDosConflitos[] = {
    {"Arquivos mudaram depois do turno", "Files changed after the turn", "Hay archivos que cambiaron después del turno",
     "ターンの後に変更されたファイルがあります"},
    {"Você mudou estes arquivos depois do turno. Escolha o que fica em cada um.",
     "You changed these files after the turn. Choose what stays in each one.",
     "Cambiaste estos archivos después del turno. Elige qué queda en cada uno.",
     "ターンの後にこれらのファイルを変更しました。それぞれ残す内容を選んでください。"},
    {"Manter o meu", "Keep mine", "Mantener el mío", "自分の版を残す"},
    {"Voltar ao de antes do turno", "Put back the one from before the turn", "Volver al de antes del turno",
     "ターン前の版に戻す"},
    {"Não desfiz: há arquivo alterado depois deste turno.", "Not undone: a file changed after this turn.",
     "No se deshizo: hay un archivo modificado después de este turno.",
     "元に戻していません: このターンの後に変更されたファイルがあります。"},
    {"arquivo(s) restaurado(s).", "file(s) restored.", "archivo(s) restaurado(s).", "件のファイルを復元しました。"},
};

RegistroDeTabela registroDosConflitos(kLinhasDosConflitos);

} // namespace
} // namespace zerezi::textos
