#include "core/textos_memoria_projeto/textos_memoria_projeto.hpp"

#include <iterator>
#include <string_view>
#include <vector>

#include "textos/idioma.hpp"

namespace zerezi {
namespace {

using textos::Traducao;

// Texts only project memory shows. Registered as a folder table too, so t()
// translates them as well.
constexpr Traducao kTextosMemoriaProprios[] = {
    {"Desfazer esta etapa", "Undo this step", "Deshacer esta etapa", "この手順を元に戻す"},
    {"Não foi possível atualizar a memória do projeto.", "Project memory could not be updated.",
     "No se pudo actualizar la memoria del proyecto.", "プロジェクトメモリを更新できませんでした。"},
    {"Memória do projeto", "Project memory", "Memoria del proyecto", "プロジェクトメモリ"},
    {"Diário", "Journal", "Diario", "日誌"},
    {"Checkpoints", "Checkpoints", "Puntos de control", "チェックポイント"},
    {"Resumos", "Summaries", "Resúmenes", "要約"},
    {"Prévia das alterações", "Preview of changes", "Vista previa de los cambios", "変更のプレビュー"},
    {"Aceitar alterações", "Accept changes", "Aceptar cambios", "変更を承認"},
    {"Rejeitar", "Reject", "Rechazar", "却下"},
    {"Proposta pendente", "Pending proposal", "Propuesta pendiente", "提案を確認してください"},
    {"Nenhuma memória criada.", "No memory created.", "No se creó ninguna memoria.", "メモリはまだありません。"},
    {"Nenhuma entrada no diário.", "No journal entries.", "Ninguna entrada en el diario.", "日誌の記録はありません。"},
    {"Nenhum resumo salvo.", "No summary saved.", "Ningún resumen guardado.", "保存された要約はありません。"},
    {"Nenhum checkpoint disponível.", "No checkpoint available.", "Ningún punto de control disponible.",
     "利用できるチェックポイントはありません。"},
    {"Aguardando executor do projeto.", "Waiting for the project executor.", "Esperando el ejecutor del proyecto.",
     "プロジェクトの実行環境を待っています。"},
    {"Ainda não atualizada", "Not updated yet", "Aún no actualizada", "まだ更新されていません"},
    {"Atualizada em", "Updated on", "Actualizada el", "更新日時"},
    {"Atualizar sozinho", "Update automatically", "Actualizar automáticamente", "自動更新"},
    {"Aplica as propostas às seções do Zerezi sem pedir confirmação. O conteúdo do usuário é preservado.",
     "Applies proposals to Zerezi sections without asking for confirmation. Your content is preserved.",
     "Aplica las propuestas a las secciones de Zerezi sin pedir confirmación. Se conserva tu contenido.",
     "確認せずに Zerezi のセクションに提案を適用します。ユーザーの内容は保持されます。"},
    {"Checkpoints automáticos", "Automatic checkpoints", "Puntos de control automáticos", "自動チェックポイント"},
    {"Salva etapas na branch de trabalho do Zerezi, sem push e sem alterar sua branch.",
     "Saves completed steps on the Zerezi working branch, without pushing or changing your branch.",
     "Guarda etapas en la rama de trabajo de Zerezi, sin hacer push ni cambiar tu rama.",
     "完了した作業を Zerezi の作業ブランチに保存します。プッシュや元のブランチの変更は行いません。"},
    {"Nova entrada para a memória", "New memory entry", "Nueva entrada de memoria", "メモリに追記"},
    {"O Zerezi propõe uma alteração; revise o diff antes de aceitar.",
     "Zerezi proposes a change; review the diff before accepting.",
     "Zerezi propone un cambio; revisa el diff antes de aceptar.", "Zerezi が変更を提案しています。承認する前に差分を確認してください。"},
    {"Voltar a este ponto", "Return to this checkpoint", "Volver a este punto", "この時点に戻る"},
    {"Juntar na minha branch", "Merge into my branch", "Integrar en mi rama", "ブランチに統合"},
    {"Confirmar retorno ao checkpoint?", "Return to the checkpoint?", "¿Confirmar la vuelta al punto de control?",
     "チェックポイントに戻りますか？"},
    {"Confirme para aplicar o checkpoint selecionado.", "Confirm to apply the selected checkpoint.",
     "Confirma para aplicar el punto de control seleccionado.", "選択したチェックポイントを適用するには確認してください。"},
    {"Confirmar integração na sua branch?", "Merge into your branch?", "¿Confirmar la integración en tu rama?",
     "ブランチに統合しますか？"},
    {"Confirme para integrar o trabalho selecionado na sua branch.",
     "Confirm to merge the selected work into your branch.",
     "Confirma para integrar el trabajo seleccionado en tu rama.", "選択した作業をブランチに統合するには確認してください。"},
    {"A operação não foi concluída. Recarregue o projeto e tente novamente.",
     "The operation did not finish. Reload the project and try again.",
     "La operación no se completó. Vuelve a cargar el proyecto e inténtalo de nuevo.",
     "操作を完了できませんでした。プロジェクトを再読込してもう一度お試しください。"},
    {"AGENTS.md centraliza a memória do Zerezi. CLAUDE.md e GEMINI.md podem apontar para ele.",
     "AGENTS.md is the source for Zerezi project memory. CLAUDE.md and GEMINI.md can point to it.",
     "AGENTS.md centraliza la memoria de Zerezi. CLAUDE.md y GEMINI.md pueden remitir a él.",
     "AGENTS.md が Zerezi のメモリの情報源です。CLAUDE.md と GEMINI.md から参照できます。"},
    {"Projeto sem Git: checkpoints Git indisponíveis.", "Project without Git: Git checkpoints are unavailable.",
     "Proyecto sin Git: los puntos de control de Git no están disponibles.",
     "Git がないため、Git チェックポイントは利用できません。"},
};

// Texts other screens show too: their rows live in those screens' tables,
// which t() reads first; project memory reads these, some worded its own way.
constexpr Traducao kTextosMemoriaPartilhados[] = {
    {"Estado observado após comando", "State observed after command", "Estado observado después del comando",
     "コマンド実行後に確認された状態"},
    {"Parte {atual} de {total}", "Part {atual} of {total}", "Parte {atual} de {total}", "{total} ページ中 {atual} ページ"},
    {"Primeira parte", "First part", "Primera parte", "最初の部分"},
    {"Parte anterior", "Previous part", "Parte anterior", "前の部分"},
    {"Próxima parte", "Next part", "Parte siguiente", "次の部分"},
    {"Última parte", "Last part", "Última parte", "最後の部分"},
    {"conversa compactada", "conversation compacted", "conversación compactada", "会話を圧縮しました"},
    {"Memória", "Memory", "Memoria", "メモリー"},
    {"Recarregar", "Refresh", "Actualizar", "再読込"},
    {"Editar", "Edit", "Editar", "編集"},
    {"Cancelar", "Cancel", "Cancelar", "キャンセル"},
    {"Confirmar", "Confirm", "Confirmar", "確認"},
};

textos::RegistroDeTabela textosMemoriaRegistro(kTextosMemoriaProprios);

const char* textosMemoriaColuna(const Traducao& linha, std::string_view idioma) {
  if (idioma == "en") return linha.en;
  if (idioma == "es") return linha.es;
  if (idioma == "ja") return linha.ja;
  return nullptr;
}

} // namespace

std::span<const textos::Traducao> textosMemoriaProjeto() {
  static const std::vector<Traducao> todas = [] {
    std::vector<Traducao> r(std::begin(kTextosMemoriaProprios), std::end(kTextosMemoriaProprios));
    r.insert(r.end(), std::begin(kTextosMemoriaPartilhados), std::end(kTextosMemoriaPartilhados));
    return r;
  }();
  return todas;
}

std::string textoMemoriaProjeto(const std::string& texto) {
  const std::string& idioma = Idioma::atual();
  if (idioma == "pt") return texto;
  for (const Traducao& linha : textosMemoriaProjeto()) {
    if (texto != linha.pt) continue;
    const char* traducao = textosMemoriaColuna(linha, idioma);
    return traducao ? std::string(traducao) : texto;
  }
  return texto;
}

} // namespace zerezi
