#include "textos/tabelas.hpp"

namespace zerezi::textos {
namespace {
constexpr Traducao kLinhas[] = {
    {"Aprovação antes de gravar", "Approve before writing", "Aprobar antes de escribir", "書き込み前の承認"},
    {"Outro aparelho da sua conta ligou a aprovação antes de gravar: a IA volta a pedir antes de mudar arquivos.",
     "Another device of your account turned on approve before writing: the AI asks again before changing files.",
     "Otro dispositivo de tu cuenta activó aprobar antes de escribir: la IA vuelve a pedir antes de cambiar archivos.",
     "アカウントの別のデバイスが書き込み前の承認をオンにしました。AI はファイルを変更する前に再び確認します。"},
    {"Outro aparelho da sua conta desligou a aprovação antes de gravar: a IA agora muda arquivos sem pedir. Religue em "
     "Ajustes se não foi você.",
     "Another device of your account turned off approve before writing: the AI now changes files without asking. Turn "
     "it back on in Settings if it was not you.",
     "Otro dispositivo de tu cuenta desactivó aprobar antes de escribir: la IA ahora cambia archivos sin pedir. "
     "Vuelve a activarlo en Ajustes si no fuiste tú.",
     "アカウントの別のデバイスが書き込み前の承認をオフにしました。AI は確認なしでファイルを変更します。心当たりがなければ設定で再びオンにしてください。"},
};
RegistroDeTabela registro(kLinhas);
} // namespace
} // namespace zerezi::textos
