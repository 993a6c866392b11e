#include "textos/tabelas.hpp"

namespace zerezi::textos {
namespace {
constexpr Traducao kLinhasDoProcurando[] = {
    {"Pasta de outro aparelho meu", "Folder on another device of mine", "Carpeta de otro dispositivo mío", "自分の別のデバイスのフォルダー"},
    {"Procurar de novo", "Search again", "Buscar de nuevo", "もう一度探す"},
    {"No mesmo wi-fi. Os arquivos vão direto de um aparelho ao outro.", "On the same Wi-Fi. Files go straight from one device to the other.", "En la misma wifi. Los archivos van directo de un dispositivo al otro.", "同じ Wi-Fi 上で。ファイルはデバイスからデバイスへ直接送られます。"},
    {"Nenhum aparelho está compartilhando pasta agora.", "No device is sharing a folder right now.", "Ningún dispositivo está compartiendo una carpeta ahora.", "今フォルダーを共有しているデバイスはありません。"},
    {"No outro aparelho: abra a pasta, toque nos três pontos dela e escolha \"Abrir nos meus aparelhos\".", "On the other device: open the folder, tap its three dots and choose \"Open on my devices\".", "En el otro dispositivo: abre la carpeta, toca sus tres puntos y elige \"Abrir en mis dispositivos\".", "相手のデバイスで: フォルダーを開き、その三点をタップして「自分のデバイスで開く」を選んでください。"},
    {"Código de", "Code of", "Código de", "コード:"},
    {"Os seis dígitos que aparecem no outro aparelho.", "The six digits shown on the other device.", "Los seis dígitos que aparecen en el otro dispositivo.", "相手のデバイスに表示される 6 桁の数字。"},
};
RegistroDeTabela registroDoProcurando(kLinhasDoProcurando);
} // namespace
} // namespace zerezi::textos
