#include "core/ferramentas/executor/instrucao_de_ferramentas.hpp"

#include <algorithm>
#include <string_view>

#include <glib.h>

#include "core/ferramentas/executor/textos_da_instrucao.hpp"
#include "textos/idioma.hpp"

namespace zerezi {
namespace {

constexpr std::string_view kInstrucaoDelegacao[] = {"delegar_em_segundo_plano", "ver_trabalhos_em_segundo_plano",
                                                    "orientar_trabalho_em_segundo_plano",
                                                    "cancelar_trabalho_em_segundo_plano"};

constexpr std::string_view kInstrucaoTrabalho[] = {
    "ler_arquivo",         "escrever_arquivo",      "editar_arquivo",      "aplicar_patch",
    "linguagem_diagnosticar", "linguagem_simbolos", "linguagem_referencias", "linguagem_renomear",
    "linguagem_definicao", "linguagem_descricao",   "linguagem_chamadas",  "criar_planilha",
    "editar_planilha",     "criar_documento",       "editar_documento",    "criar_apresentacao",
    "editar_apresentacao", "remover_arquivo",       "listar_pasta",        "encontrar_arquivos",
    "buscar_arquivos",     "abrir_no_aparelho",     "ver_aparelho",        "controlar_aparelho",
    "rodar_comando",       "validar_projeto",       "rodar_em_segundo_plano", "ver_tarefas",
    "parar_tarefa"};

template <std::size_t N>
bool instrucaoAlgumEm(const std::vector<FerramentaSpec>& especs, const std::string_view (&nomes)[N]) {
  return std::any_of(especs.begin(), especs.end(), [&](const FerramentaSpec& f) {
    return std::find(std::begin(nomes), std::end(nomes), f.nome) != std::end(nomes);
  });
}

// Where new files go: the project's folder, or the home folder without one.
std::string instrucaoPastaDeTrabalho(const std::optional<Projeto>& projeto) {
  if (projeto && projeto->onde == OndeMora::ssh) return projeto->usuario + "@" + projeto->host + ":" + projeto->caminho;
  if (projeto && !projeto->caminho.empty()) return projeto->caminho;
  const char* casa = g_get_home_dir();
  return casa ? casa : "";
}

} // namespace

std::string instrucaoDeFerramentas(const std::vector<FerramentaSpec>& ferramentas,
                                   const std::optional<Projeto>& projeto) {
  using namespace instrucao;
  if (ferramentas.empty()) return {};
  const std::string delegacao =
      instrucaoAlgumEm(ferramentas, kInstrucaoDelegacao) ? "\n" + std::string(t(kDelegacao)) : std::string();
  const bool web = std::any_of(ferramentas.begin(), ferramentas.end(),
                               [](const FerramentaSpec& f) { return f.nome == "pesquisar_internet"; });
  const std::string notaWeb = web ? "\n" + std::string(t(kWeb)) : std::string();
  if (!instrucaoAlgumEm(ferramentas, kInstrucaoTrabalho)) return std::string(t(kModoConversa)) + notaWeb + delegacao;
  std::string r;
  for (const char* paragrafo : {kAgir, kConferir, kAlteracoes, kPatch, kTestes, kArquivoNovo, kNotas}) {
    if (!r.empty()) r += "\n";
    r += t(paragrafo);
  }
  r += "\n" + std::string(t(kPastaDeTrabalho)) + " " + instrucaoPastaDeTrabalho(projeto);
  return r + notaWeb + delegacao;
}

} // namespace zerezi
