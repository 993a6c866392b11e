#include "textos/tabelas.hpp"

namespace zerezi::textos {
namespace {
constexpr Traducao kLinhasDosCheckpoints[] = {
    {"O arquivo excede o limite de 8 MiB do checkpoint.", "The file exceeds the checkpoint's 8 MiB limit.",
     "El archivo supera el límite de 8 MiB del punto de control.", "ファイルがチェックポイントの上限 8 MiB を超えています。"},
    {"Não foi possível proteger o cofre neste aparelho.", "Could not protect the vault on this device.",
     "No se pudo proteger la bóveda en este dispositivo.", "このデバイスで保管庫を保護できませんでした。"},
    {"Referência de checkpoint inválida.", "Invalid checkpoint reference.", "Referencia de punto de control no válida.",
     "チェックポイントの参照が無効です。"},
    {"O conteúdo anterior expirou neste aparelho.", "The earlier content has expired on this device.",
     "El contenido anterior caducó en este dispositivo.", "以前の内容はこのデバイスで期限切れになりました。"},
    {"O conteúdo anterior não passou na conferência.", "The earlier content failed verification.",
     "El contenido anterior no pasó la verificación.", "以前の内容は検証に失敗しました。"},
    {"Sem ligação com o outro aparelho.", "No connection to the other device.", "Sin conexión con el otro dispositivo.",
     "もう一方のデバイスに接続されていません。"},
    {"O arquivo mudou depois deste turno. Revise novamente.", "The file changed after this turn. Review it again.",
     "El archivo cambió después de este turno. Revíselo de nuevo.", "このターンの後にファイルが変更されました。もう一度確認してください。"},
    {"O trecho já não existe.", "The hunk no longer exists.", "El fragmento ya no existe.", "その部分はもう存在しません。"},
    {"Destino mudou durante o aceite; rollback bloqueado.", "The target changed during acceptance; rollback blocked.",
     "El destino cambió durante la aceptación; reversión bloqueada.", "承認中に対象が変更されたため、ロールバックをブロックしました。"},
    {"Esta alteração já foi desfeita.", "This change was already undone.", "Este cambio ya se deshizo.",
     "この変更はすでに元に戻されています。"},
    {"O arquivo mudou depois deste turno.", "The file changed after this turn.", "El archivo cambió después de este turno.",
     "このターンの後にファイルが変更されました。"},
    {"O destino mudou depois deste turno. Nada foi gravado.", "The destination changed after this turn. Nothing was written.",
     "El destino cambió después de este turno. No se escribió nada.", "このターンの後に保存先が変更されました。何も書き込まれていません。"},
    {"O destino não confirmou o conteúdo revisado.", "The destination did not confirm the reviewed content.",
     "El destino no confirmó el contenido revisado.", "保存先でレビューした内容を確認できませんでした。"},
    {"O lote contém arquivo alterado, repetido ou checkpoint expirado. Nada foi aceito.",
     "The batch holds a changed or repeated file or an expired checkpoint. Nothing was accepted.",
     "El lote contiene un archivo modificado o repetido o un punto de control caducado. No se aceptó nada.",
     "変更済みまたは重複したファイル、あるいは期限切れのチェックポイントが含まれています。何も承認されていません。"},
};
RegistroDeTabela registroDosCheckpoints(kLinhasDosCheckpoints);
} // namespace
} // namespace zerezi::textos
