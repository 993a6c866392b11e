#include "ia_local/planejamento.hpp"

#include <algorithm>
#include <cctype>

#include "ia_local/catalogo_de_modelos.hpp"
#include "ia_local/ia_local.hpp"
#include "ia_local/perfil_do_computador.hpp"
#include "ia_local/vitrine.hpp"
#include "textos/idioma.hpp"
#include "textos/tabelas.hpp"

namespace zerezi {

// Named, not anonymous: the folder is built as one unit with its neighbours.
namespace planejamento_d {
using textos::Traducao;
constexpr Traducao kLinhas[] = {
    {"Roda leve", "Runs light", "Funciona ligero", "軽く動作"},
    {"Roda pesado / pode travar", "Runs heavy / may freeze", "Funciona pesado / puede trabarse",
     "重い / 固まるおそれあり"},
    {"Não informada", "Not stated", "No indicada", "不明"},
    {"Prioriza código e contexto que cabe com folga.", "Favours code and a context that fits with room to spare.",
     "Prioriza código y un contexto que cabe con holgura.", "コードと、余裕をもって収まるコンテキストを優先します。"},
    {"Prioriza respostas leves para conversar no dia a dia.", "Favours light answers for everyday chat.",
     "Prioriza respuestas ligeras para charlar a diario.", "日常の会話向けに軽い応答を優先します。"},
    {"Reserva memória para o agente e os outros programas.", "Keeps memory for the agent and the other programs.",
     "Reserva memoria para el agente y los demás programas.",
     "エージェントとほかのプログラムのためにメモリーを残します。"},
    {"Prioriza contexto para texto; imagens ainda não são suportadas pelo "
     "motor local.",
     "Favours context for text; the local engine does not support images yet.",
     "Prioriza el contexto para texto; el motor local aún no admite imágenes.",
     "テキスト用のコンテキストを優先します。ローカルエンジンはまだ画像に対応し"
     "ていません。"},
};
textos::RegistroDeTabela registro(kLinhas);

constexpr std::int64_t kTamanhosPadrao[] = {4096, 8192, 16384, 32768, 65536, 131072};

std::string minusculas(std::string_view s) {
  std::string r(s);
  std::transform(r.begin(), r.end(), r.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return r;
}

bool algumaTag(const ModeloParaBaixar& m, std::initializer_list<std::string_view> aceitas) {
  return std::any_of(m.tags.begin(), m.tags.end(), [&](const std::string& tag) {
    const std::string t = minusculas(tag);
    return std::find(aceitas.begin(), aceitas.end(), t) != aceitas.end();
  });
}

std::int64_t contextoAlvo(IntencaoLocal i) {
  switch (i) {
  case IntencaoLocal::papear: return 8192;
  case IntencaoLocal::programar:
  case IntencaoLocal::agente: return 16384;
  case IntencaoLocal::documentos: return 32768;
  }
  return 8192;
}

struct Candidato {
  double pontos = 0;
  SugestaoLocal sugestao;
};

} // namespace planejamento_d

std::vector<std::int64_t> contextosDoModelo(const EspecificacaoDoModelo& especificacao) {
  std::int64_t maximo = especificacao.contextoMaximo.value_or(0);
  if (maximo < 1) maximo = 8192;
  std::vector<std::int64_t> r;
  for (std::int64_t c : planejamento_d::kTamanhosPadrao)
    if (c < maximo) r.push_back(c);
  r.push_back(maximo);
  return r;
}

std::vector<OpcaoDeContexto> avaliarContextos(const EspecificacaoDoModelo& especificacao,
                                              const PerfilDoComputador& perfil,
                                              std::optional<std::int64_t> contextoRodando,
                                              std::optional<double> velocidade) {
  std::vector<OpcaoDeContexto> r;
  for (std::int64_t c : contextosDoModelo(especificacao)) {
    OpcaoDeContexto o;
    o.contexto = c;
    o.veredito = avaliarCabimento(especificacao, perfil, c, true);
    if (contextoRodando && *contextoRodando == c) o.tokensPorSegundo = velocidade;
    r.push_back(std::move(o));
  }
  return r;
}

const char* rotuloDeCarga(Selo selo) {
  switch (selo) {
  case Selo::liso: return t("Roda leve");
  case Selo::lento: return t("Roda lento");
  case Selo::naoCabe: return t("Roda pesado / pode travar");
  }
  return "";
}

bool suportaAgenteLocal(const ModeloParaBaixar& modelo) {
  const std::string repo = planejamento_d::minusculas(modelo.repo);
  if (repo == "unsloth/qwen3.5-2b-gguf" || repo == "qwen/qwen3-14b-gguf") return true;
  return planejamento_d::algumaTag(modelo, {"tools", "tool-use", "agent"});
}

std::optional<SugestaoLocal> sugerirUsoLocal(const std::vector<ModeloParaBaixar>& modelos,
                                             const PerfilDoComputador& perfil, IntencaoLocal intencao,
                                             bool cudaInstalado) {
  const std::int64_t alvo = planejamento_d::contextoAlvo(intencao);
  const double livre = static_cast<double>(perfil.ramLivre);
  const GpuDetectada* gpu = perfil.melhorGpu();
  const bool cuda = gpu && gpu->fabricante == FabricanteGpu::nvidia && cudaInstalado;

  std::vector<planejamento_d::Candidato> candidatos;
  for (const ModeloParaBaixar& m : modelos) {
    if (!m.curado || m.arquivos.empty() || m.tamanho() == 0) continue;
    if (intencao == IntencaoLocal::agente && !suportaAgenteLocal(m)) continue;
    const EspecificacaoDoModelo e = especificacaoDoCatalogo(m);
    const bool programacao = planejamento_d::algumaTag(m, {"code", "codigo", "coding"}) ||
                             planejamento_d::minusculas(m.nome).find("coder") != std::string::npos;
    const double b = e.parametrosEstimados();
    const double p =
        intencao == IntencaoLocal::papear || intencao == IntencaoLocal::agente ? -b : std::clamp(b, 0.0, 35.0);
    const auto tamanhos = contextosDoModelo(e);
    for (auto c = tamanhos.rbegin(); c != tamanhos.rend(); ++c) {
      if (*c > alvo) continue;
      Veredito v = avaliarCabimento(e, perfil, *c);
      if (v.selo == Selo::naoCabe) continue;
      std::int64_t naRam = v.bytesNecessarios;
      if (!perfil.appleSilicon && v.camadasNaGpu > 0) naRam -= v.orcamentoGpu;
      const double r = static_cast<double>(naRam);
      if (livre > 0 && r > livre) continue;
      if (intencao == IntencaoLocal::agente && !(v.selo == Selo::liso && r <= 0.65 * livre)) continue;

      const double pontos = (v.selo == Selo::liso ? 1000.0 : 0.0) +
                            (intencao == IntencaoLocal::programar && programacao ? 300.0 : 0.0) +
                            60.0 * static_cast<double>(*c) / static_cast<double>(alvo) + p;
      std::string aceleracao = perfil.appleSilicon ? "Metal" : v.camadasNaGpu > 0 ? (cuda ? "CUDA" : "Vulkan") : "CPU";
      candidatos.push_back({pontos, SugestaoLocal{m, *c, std::move(aceleracao), std::move(v), intencao}});
    }
  }
  if (candidatos.empty()) return std::nullopt;
  const auto melhor = std::min_element(candidatos.begin(), candidatos.end(),
                                       [](const planejamento_d::Candidato& a, const planejamento_d::Candidato& b) {
                                         if (a.pontos != b.pontos) return a.pontos > b.pontos;
                                         return a.sugestao.modelo.id < b.sugestao.modelo.id;
                                       });
  return std::move(melhor->sugestao);
}

const char* porqueDe(IntencaoLocal intencao) {
  switch (intencao) {
  case IntencaoLocal::programar: return t("Prioriza código e contexto que cabe com folga.");
  case IntencaoLocal::papear: return t("Prioriza respostas leves para conversar no dia a dia.");
  case IntencaoLocal::agente: return t("Reserva memória para o agente e os outros programas.");
  case IntencaoLocal::documentos:
    return t("Prioriza contexto para texto; imagens ainda não são suportadas "
             "pelo motor local.");
  }
  return "";
}

std::string quantizacaoDe(const SugestaoLocal& sugestao) {
  const std::string nome = sugestao.modelo.arquivos.empty() ? std::string() : sugestao.modelo.arquivos.front().nome;
  auto q = EspecificacaoDoModelo::quantizacaoDoNome(nome);
  return q ? *q : std::string(t("Não informada"));
}

} // namespace zerezi
