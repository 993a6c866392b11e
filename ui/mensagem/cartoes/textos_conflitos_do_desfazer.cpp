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
    {"Nada foi desfeito: há arquivos que mudaram depois do turno.",
     "Nothing was undone: some files changed after the turn.",
     "No se deshizo nada: hay archivos que cambiaron después del turno.",
     "何も元に戻していません: ターンの後に変更されたファイルがあります。"},
    {"Alterações desfeitas; seus arquivos escolhidos ficaram como estavam.",
     "Changes undone; the files you chose stayed as they were.",
     "Cambios deshechos; los archivos que elegiste quedaron como estaban.",
     "変更を元に戻しました。選んだファイルはそのままです。"},
    {"Alterações deste turno desfeitas.", "This turn's changes were undone.", "Se deshicieron los cambios de este turno.",
     "このターンの変更を元に戻しました。"},
};

RegistroDeTabela registroDosConflitos(kLinhasDosConflitos);

} // namespace
} // namespace zerezi::textos
