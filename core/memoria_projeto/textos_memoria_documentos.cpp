#include "textos/tabelas.hpp"

namespace zerezi::textos {
namespace {
// The refusals of the project memory's documents and proposals.
constexpr Traducao kDocumentosLinhas[] = {
    {"A conta desta operação mudou.", "The account of this operation changed.", "La cuenta de esta operación cambió.",
     "この操作のアカウントが変わりました。"},
    {"A escrita exige uma conta e sua validação.", "Writing needs an account and its validation.",
     "La escritura exige una cuenta y su validación.", "書き込みにはアカウントとその確認が必要です。"},
    {"A memória exige uma raiz de projeto absoluta.", "The memory needs an absolute project root.",
     "La memoria exige una raíz de proyecto absoluta.", "メモリには絶対パスのプロジェクトルートが必要です。"},
    {"Caminho de memória inválido.", "Invalid memory path.", "Ruta de memoria no válida.", "メモリのパスが無効です。"},
    {"A memória precisa ficar dentro do projeto.", "The memory must stay inside the project.",
     "La memoria debe quedar dentro del proyecto.", "メモリはプロジェクト内に置く必要があります。"},
    {"O transporte da pasta de rede ainda não valida links simbólicos. Use o executor SSH.",
     "The network folder transport does not check symbolic links yet. Use the SSH executor.",
     "El transporte de la carpeta de red aún no valida enlaces simbólicos. Usa el ejecutor SSH.",
     "ネットワークフォルダーの転送はまだシンボリックリンクを確認できません。SSH 実行環境を使ってください。"},
    {"Sem conexão com o servidor do projeto.", "No connection to the project's server.",
     "Sin conexión con el servidor del proyecto.", "プロジェクトのサーバーに接続していません。"},
    {"Memória não pode atravessar links simbólicos.", "Memory cannot go through symbolic links.",
     "La memoria no puede atravesar enlaces simbólicos.", "メモリはシンボリックリンクを経由できません。"},
    {"Documento de memória excede o limite.", "The memory document exceeds the limit.",
     "El documento de memoria supera el límite.", "メモリの文書が上限を超えています。"},
    {"A memória mudou. Revise uma nova proposta.", "The memory changed. Review a new proposal.",
     "La memoria cambió. Revisa una nueva propuesta.", "メモリが変更されました。新しい提案を確認してください。"},
    {"Não foi possível confirmar a gravação da memória.", "The memory write could not be confirmed.",
     "No se pudo confirmar la escritura de la memoria.", "メモリの書き込みを確認できませんでした。"},
    {"Backup de memória divergente.", "The memory backup differs.", "La copia de seguridad de la memoria no coincide.",
     "メモリのバックアップが一致しません。"},
    {"O documento de memória não está em UTF-8 válido.", "The memory document is not valid UTF-8.",
     "El documento de memoria no es UTF-8 válido.", "メモリの文書が正しい UTF-8 ではありません。"},
    {"Não inclua os delimitadores na proposta.", "Do not include the delimiters in the proposal.",
     "No incluyas los delimitadores en la propuesta.", "提案に区切りを含めないでください。"},
    {"Delimitadores da memória estão incompletos ou duplicados.", "The memory delimiters are incomplete or repeated.",
     "Los delimitadores de la memoria están incompletos o duplicados.", "メモリの区切りが不完全か重複しています。"},
    {"A proposta pertence a outro projeto ou conta.", "The proposal belongs to another project or account.",
     "La propuesta pertenece a otro proyecto o cuenta.", "この提案は別のプロジェクトまたはアカウントのものです。"},
};
RegistroDeTabela documentosRegistro(kDocumentosLinhas);
} // namespace
} // namespace zerezi::textos
