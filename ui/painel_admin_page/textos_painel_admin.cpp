// Translations of the operations panel's page.
#include "textos/tabelas.hpp"

namespace zerezi::textos {
namespace textos_painel_admin_detalhe {

constexpr Traducao kLinhas[] = {
    {"Alteração salva.", "Change saved.", "Cambio guardado.", "変更を保存しました。"},
    {"Adicionar agente", "Add agent", "Añadir agente", "エージェントを追加"},
    {"Adicionar motor", "Add engine", "Añadir motor", "エンジンを追加"},
    {"Adicionar regra", "Add rule", "Añadir regla", "ルールを追加"},
    {"Filtrar esta seção", "Filter this section", "Filtrar esta sección", "このセクションを絞り込む"},
    {"Regras personalizadas", "Custom rules", "Reglas personalizadas", "カスタムルール"},
    {"Regras protegidas", "Protected rules", "Reglas protegidas", "保護されたルール"},
    {"Ferramentas de código", "Code tools", "Herramientas de código", "コードツール"},
    {"atenção", "attention", "atención", "要注意"},
    {"Nenhum item corresponde aos filtros.", "No item matches the filters.",
     "Ningún elemento coincide con los filtros.", "フィルターに一致する項目はありません。"},
    {"Limpe a busca ou escolha outro estado.", "Clear the search or choose another state.",
     "Borra la búsqueda o elige otro estado.", "検索をクリアするか、別の状態を選んでください。"},
    {"Nada para mostrar aqui agora.", "Nothing to show here right now.", "Nada que mostrar aquí ahora.",
     "今ここに表示するものはありません。"},
    {"Telemetria operacional em tempo real. Esta seção não altera a origem dos dados.",
     "Real-time operational telemetry. This section does not change the data's source.",
     "Telemetría operativa en tiempo real. Esta sección no altera el origen de los datos.",
     "リアルタイムの運用テレメトリー。このセクションはデータの出どころを変更しません。"},
    {"Gestão administrativa protegida. As alterações são aplicadas e auditadas na fonte oficial.",
     "Protected administration. Changes are applied and audited at the official source.",
     "Gestión administrativa protegida. Los cambios se aplican y auditan en la fuente oficial.",
     "保護された管理。変更は公式のソースで適用され、監査されます。"},
    {"Editar motor", "Edit engine", "Editar motor", "エンジンを編集"},
    {"Endereço base", "Base address", "Dirección base", "ベースアドレス"},
    {"Observação", "Note", "Observación", "メモ"},
    {"Ligar ou desligar", "Turn on or off", "Encender o apagar", "オン/オフを切り替え"},
    {"motores", "engines", "motores", "エンジン"},
    {"brenlo", "brenlo", "brenlo", "brenlo"},
    {"ligados", "on", "encendidos", "オン"},
    {"Oculto no catálogo", "Hidden from the catalogue", "Oculto en el catálogo", "カタログで非表示"},
    {"Alterar imagem", "Change picture", "Cambiar imagen", "画像を変更"},
    {"Ícone", "Icon", "Icono", "アイコン"},
    {"Responsabilidades", "Responsibilities", "Responsabilidades", "担当"},
    {"Seguir a frota", "Follow the fleet", "Seguir la flota", "フリートに従う"},
    {"Se o motor escolhido falhar, a brenlo continua atrás — o agente não para.",
     "If the chosen engine fails, brenlo stays behind it — the agent does not stop.",
     "Si el motor elegido falla, brenlo sigue detrás — el agente no se detiene.",
     "選んだエンジンが失敗しても、brenlo が後ろに控えているのでエージェントは止まりません。"},
    {"Visível no catálogo", "Visible in the catalogue", "Visible en el catálogo", "カタログに表示"},
    {"Desative para ocultar sem apagar o cadastro.", "Turn off to hide it without deleting the record.",
     "Desactívalo para ocultarlo sin borrar el registro.", "オフにすると登録を消さずに非表示にできます。"},
    {"A imagem continua grande demais. Escolha outra.", "The picture is still too large. Choose another one.",
     "La imagen sigue siendo demasiado grande. Elige otra.", "画像がまだ大きすぎます。別の画像を選んでください。"},
};
RegistroDeTabela registro(kLinhas);

} // namespace textos_painel_admin_detalhe
} // namespace zerezi::textos
