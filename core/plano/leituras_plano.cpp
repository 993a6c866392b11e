#include "core/plano/leituras_plano.hpp"

#include <glib.h>

#include <algorithm>
#include <array>
#include <filesystem>
#include <set>
#include <vector>

#include <nlohmann/json.hpp>

#include "base/texto.hpp"
#include "core/ferramentas/executor/ferramentas.hpp"
#include "core/ferramentas/executor/rotulos_de_ferramenta.hpp"
#include "core/inteligencia/mapa_do_projeto.hpp"
#include "core/mencoes/busca_de_mencoes.hpp"
#include "core/mencoes/leitor_referencias_local.hpp"
#include "core/mencoes/mencoes_do_projeto.hpp"
#include "core/permissoes/exigencia_de_permissao.hpp"
#include "core/permissoes/modo_plano.hpp"
#include "core/projetos/projetos.hpp"
#include "core/segredos/redator_de_segredos.hpp"
#include "data/preferencias/store.hpp"

namespace zerezi {

namespace fs = std::filesystem;

namespace {

constexpr std::size_t kPlanoMaximoDoPadrao = 128;
constexpr std::size_t kPlanoMaximoDoCaminhoTestado = 2048;
constexpr std::size_t kPlanoMaximoDoTexto = 256;
constexpr std::size_t kPlanoItensDaListagem = 100;
constexpr std::size_t kPlanoArquivosDoMapa = 200;
constexpr int kPlanoArquivosDaBusca = 40;
constexpr std::int64_t kPlanoBytesDaBusca = 2097152;
constexpr std::size_t kPlanoCaracteresDaLinha = 400;

constexpr const char* kPlanoLeituraIncompleta = "[LEITURA INCOMPLETA]";
constexpr const char* kPlanoListagemLimitada = "[LISTAGEM LIMITADA AO PROJETO]";
constexpr const char* kPlanoBuscaLimitada = "[BUSCA LIMITADA AO PROJETO]";

[[noreturn]] void planoRecusar(const char* codigo) { throw ErroDeFormato(codigo); }

bool planoNaoEhTexto(const std::string& conteudo) {
  return conteudo.find('\0') != std::string::npos || conteudo.find("\xEF\xBF\xBD") != std::string::npos ||
         !base::utf8SemReparo(conteudo);
}

std::string planoCortado(const std::string& texto) {
  if (base::comprimentoUtf16(texto) <= LeiturasDoPlano::kMaximoDeCaracteres) return texto;
  return base::cortarUtf16(texto, LeiturasDoPlano::kMaximoDeCaracteres);
}

// A result of the listing and search tools: one line per item, no secrets,
// the cut, and the marker that every such result carries.
std::string planoResultado(const std::vector<std::string>& linhas, const char* marcador) {
  std::string junto;
  for (const auto& l : linhas) {
    if (!junto.empty()) junto += '\n';
    junto += l;
  }
  return planoCortado(RedatorDeSegredos::redigir(junto)) + "\n" + marcador;
}

bool planoVerdadeiro(const nlohmann::ordered_json& args, const char* chave) {
  const auto it = args.find(chave);
  if (it == args.end()) return false;
  if (it->is_boolean()) return it->get<bool>();
  return it->is_string() && base::minusculasAscii(base::aparar(it->get<std::string>())) == "true";
}

bool planoFalso(const nlohmann::ordered_json& args, const char* chave) {
  const auto it = args.find(chave);
  if (it == args.end()) return false;
  if (it->is_boolean()) return !it->get<bool>();
  return it->is_string() && base::minusculasAscii(base::aparar(it->get<std::string>())) == "false";
}

nlohmann::ordered_json planoValor(const nlohmann::ordered_json& args, const char* chave) {
  const auto it = args.find(chave);
  return it == args.end() ? nlohmann::ordered_json() : *it;
}

bool planoRaizWindows(const std::string& raiz) {
  return raiz.size() >= 2 && g_ascii_isalpha(raiz[0]) && raiz[1] == ':';
}

std::string planoSemBarraFinal(std::string s) {
  while (s.size() > 1 && s.back() == '/') s.pop_back();
  return s;
}

// The tool's path relative to the project root, "/" separated; "." for
// the root. Anything that is not publishable is refused.
std::string planoCaminhoRelativo(const std::string& nome, const nlohmann::ordered_json& args, const Projeto& projeto) {
  std::string c = args.contains("caminho") ? ferramentas::textoDoArgumento(args, "caminho") : std::string(".");
  std::replace(c.begin(), c.end(), '\\', '/');
  const bool windows = projeto.onde != OndeMora::local && planoRaizWindows(projeto.caminho);
  if (windows) {
    std::string raiz = projeto.caminho;
    std::replace(raiz.begin(), raiz.end(), '\\', '/');
    raiz = planoSemBarraFinal(raiz);
    const std::string minusculo = base::minusculasAscii(c);
    const std::string raizMinuscula = base::minusculasAscii(raiz);
    if (minusculo == raizMinuscula || minusculo == raizMinuscula + "/") {
      c = ".";
    } else if (minusculo.starts_with(raizMinuscula + "/")) {
      c = c.substr(raiz.size() + 1);
    }
  } else if (c.starts_with("/")) {
    c = fs::path(c).lexically_normal().lexically_relative(fs::path(projeto.caminho).lexically_normal()).string();
  }
  if (nome != "ler_arquivo" && (c.empty() || c == ".")) return ".";
  // ".." is refused as written, before normalising could hide it.
  if (!BuscaDeMencoes::caminhoPublicavel(c)) planoRecusar("reference_blocked");
  std::string normal = planoSemBarraFinal(fs::path(c).lexically_normal().generic_string());
  return normal.empty() ? std::string(".") : normal;
}

// One plan read: its stopwatch, its reader and the bytes it has read.
class PlanoLeitura {
public:
  PlanoLeitura(Projeto projeto, std::string conversaId)
      : projeto_(std::move(projeto)), conversaId_(std::move(conversaId)),
        inicio_(std::chrono::steady_clock::now()) {}

  std::chrono::milliseconds restante() const {
    const auto passado =
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - inicio_);
    const auto resta = LeiturasDoPlano::kOrcamento - passado;
    if (resta.count() <= 0) throw ErroDeTempoDaReferencia();
    return resta;
  }

  bool local() const { return projeto_.onde == OndeMora::local; }

  base::Tarefa<void> abrir() {
    if (!local()) co_return;
    auto abrir = LeitorLocalDeReferencias::abrir(projeto_.caminho, {}, restante());
    leitor_.emplace(co_await std::move(abrir));
  }

  base::Tarefa<std::string> ler(std::string caminho, std::int64_t maxBytes) {
    if (extensaoNaoTexto(caminho)) planoRecusar("reference_binary");
    std::string conteudo;
    if (leitor_) {
      conteudo = co_await leitor_->ler(caminho, maxBytes);
    } else {
      auto& fonte = LeiturasDoPlano::fonteRemota();
      if (!fonte.ler) planoRecusar("project_disconnected");
      co_await porteiroRemoto(caminho);
      auto ler = fonte.ler(projeto_, conversaId_, caminho, restante());
      conteudo = co_await std::move(ler);
      restante();
      if (static_cast<std::int64_t>(conteudo.size()) > maxBytes) planoRecusar("reference_too_large");
    }
    if (planoNaoEhTexto(conteudo)) planoRecusar("reference_binary");
    bytes += static_cast<std::int64_t>(conteudo.size());
    co_return RedatorDeSegredos::redigir(conteudo);
  }

  // The entries under `pasta` (project-relative paths), recursive except
  // for a plain listing.
  base::Tarefa<std::vector<ReferenciaLocal>> entradas(std::string pasta, bool soONivel) {
    if (leitor_) {
      auto listar = leitor_->listar(pasta, !soONivel);
      co_return co_await std::move(listar);
    }
    auto& fonte = LeiturasDoPlano::fonteRemota();
    if (!fonte.mapear) planoRecusar("project_disconnected");
    co_await porteiroRemoto(pasta);
    auto mapear = fonte.mapear(projeto_, conversaId_, restante());
    const std::optional<MapaDoProjeto> mapa = co_await std::move(mapear);
    if (!mapa) planoRecusar("project_disconnected");
    std::vector<ReferenciaLocal> r;
    std::set<std::string> subpastas;
    const std::size_t fim = std::min(mapa->arquivos.size(), kPlanoArquivosDoMapa);
    for (std::size_t i = 0; i < fim; ++i) {
      std::string caminho = mapa->arquivos[i].caminho;
      std::replace(caminho.begin(), caminho.end(), '\\', '/');
      if (!BuscaDeMencoes::caminhoPublicavel(caminho)) continue;
      if (pasta != "." && caminho != pasta && !caminho.starts_with(pasta + "/")) continue;
      const std::string dentro =
          pasta == "." ? caminho : (caminho == pasta ? std::string() : caminho.substr(pasta.size() + 1));
      const std::size_t barra = dentro.find('/');
      if (soONivel && barra != std::string::npos) {
        std::string sub = (pasta == "." ? std::string() : pasta + "/") + dentro.substr(0, barra);
        if (subpastas.insert(sub).second) r.push_back({std::move(sub), true, 0});
        continue;
      }
      r.push_back({std::move(caminho), false, mapa->arquivos[i].tamanho});
    }
    co_return r;
  }

  std::int64_t bytes = 0;

private:
  // The local reader asks the file permission and the fence itself; a
  // project elsewhere is asked here, with the path as the host knows it.
  base::Tarefa<void> porteiroRemoto(const std::string& caminho) const {
    std::string raiz = projeto_.caminho;
    while (raiz.size() > 1 && (raiz.back() == '/' || raiz.back() == '\\')) raiz.pop_back();
    std::string dentro = caminho;
    const char separador = planoRaizWindows(raiz) ? '\\' : '/';
    std::replace(dentro.begin(), dentro.end(), '/', separador);
    const std::string alvo = caminho == "." ? raiz : raiz + separador + dentro;
    auto exigir = exigirPermissao(Capacidade::arquivos, alvo);
    co_await std::move(exigir);
    if (!dentroDaCerca(alvo)) planoRecusar("reference_outside_project");
  }

  Projeto projeto_;
  std::string conversaId_;
  std::chrono::steady_clock::time_point inicio_;
  std::optional<LeitorLocalDeReferencias> leitor_;
};

std::vector<std::string_view> planoLinhas(std::string_view texto) {
  std::vector<std::string_view> linhas;
  std::size_t i = 0;
  while (true) {
    const std::size_t fim = texto.find('\n', i);
    if (fim == std::string_view::npos) {
      linhas.push_back(texto.substr(i));
      return linhas;
    }
    linhas.push_back(texto.substr(i, fim - i));
    i = fim + 1;
  }
}

base::Tarefa<std::string> planoLerArquivo(PlanoLeitura& leitura, std::string caminho,
                                          const nlohmann::ordered_json& args) {
  auto ler = leitura.ler(caminho, LeiturasDoPlano::kMaximoPorArquivo);
  const std::string texto = co_await std::move(ler);
  leitura.restante();
  const auto linhas = planoLinhas(texto);
  const int total = static_cast<int>(linhas.size());
  const int primeira = Ferramentas::_fazer_limitado(planoValor(args, "linha_inicial"), 1, total + 1, 1);
  const int quantas = Ferramentas::_fazer_limitado(planoValor(args, "quantidade_linhas"), 1, 300, 200);
  const int ultima = std::min(total, primeira + quantas - 1);
  std::string pagina;
  for (int n = primeira; n <= ultima; ++n) {
    if (n > primeira) pagina += '\n';
    pagina += std::to_string(n);
    pagina += '\t';
    pagina += linhas[static_cast<std::size_t>(n - 1)];
  }
  bool incompleta = ultima < total;
  if (base::comprimentoUtf16(pagina) > LeiturasDoPlano::kMaximoDeCaracteres) {
    pagina = base::cortarUtf16(pagina, LeiturasDoPlano::kMaximoDeCaracteres);
    incompleta = true;
  }
  leitura.restante();
  if (incompleta) pagina += std::string("\n") + kPlanoLeituraIncompleta;
  co_return pagina;
}

std::string planoPadrao(const std::string& nome, const nlohmann::ordered_json& args) {
  std::string padrao;
  if (nome == "encontrar_arquivos") {
    padrao = ferramentas::textoDoArgumento(args, "padrao");
  } else {
    padrao = args.contains("padrao_arquivo") ? ferramentas::textoDoArgumento(args, "padrao_arquivo") : "**";
  }
  if (base::comprimentoUtf16(padrao) > kPlanoMaximoDoPadrao || padrao.find("..") != std::string::npos ||
      padrao.find('[') != std::string::npos || padrao.find('{') != std::string::npos)
    planoRecusar("reference_pattern_unsupported");
  return padrao;
}

std::string planoDentroDaPasta(const std::string& pasta, const std::string& caminho) {
  if (pasta == "." || !caminho.starts_with(pasta + "/")) return caminho;
  return caminho.substr(pasta.size() + 1);
}

base::Tarefa<std::string> planoBuscar(PlanoLeitura& leitura, std::string pasta, const nlohmann::ordered_json& args,
                                      std::string padrao) {
  const std::string texto = ferramentas::textoDoArgumento(args, "texto");
  if (planoVerdadeiro(args, "regex") || texto.empty() || base::comprimentoUtf16(texto) > kPlanoMaximoDoTexto)
    planoRecusar("reference_pattern_unsupported");
  const bool diferenciar = !planoFalso(args, "diferenciar_maiusculas");
  const std::size_t limite =
      static_cast<std::size_t>(Ferramentas::_fazer_limitado(planoValor(args, "limite"), 1, 100, 100));
  const std::string procurado = diferenciar ? texto : base::minusculas(texto);

  auto listar = leitura.entradas(pasta, false);
  const std::vector<ReferenciaLocal> entradas = co_await std::move(listar);
  std::vector<std::string> resultados;
  std::size_t caracteres = 0;
  int tentados = 0;
  for (const auto& e : entradas) {
    leitura.restante();
    if (e.ehPasta || e.tamanho > LeiturasDoPlano::kMaximoPorArquivo) continue;
    if (!padrao.empty() && !padraoPlanoCasa(padrao, planoDentroDaPasta(pasta, e.caminho))) continue;
    if (tentados >= kPlanoArquivosDaBusca || leitura.bytes + e.tamanho > kPlanoBytesDaBusca ||
        resultados.size() >= limite || caracteres >= LeiturasDoPlano::kMaximoDeCaracteres)
      break;
    ++tentados;
    const std::int64_t maximo = std::min(kPlanoBytesDaBusca - leitura.bytes, LeiturasDoPlano::kMaximoPorArquivo);
    std::string conteudo;
    bool pular = false;
    try {
      auto ler = leitura.ler(e.caminho, maximo);
      conteudo = co_await std::move(ler);
    } catch (const ErroDeFormato&) {
      // Not text, too large, changed or outside: the search goes on without it.
      pular = true;
    }
    if (pular) continue;
    const auto linhas = planoLinhas(conteudo);
    for (std::size_t i = 0; i < linhas.size(); ++i) {
      if (resultados.size() >= limite || caracteres >= LeiturasDoPlano::kMaximoDeCaracteres) break;
      const bool tem = diferenciar ? linhas[i].find(procurado) != std::string_view::npos
                                   : base::minusculas(linhas[i]).find(procurado) != std::string::npos;
      if (!tem) continue;
      std::string r = e.caminho + ":" + std::to_string(i + 1) + ": " +
                      base::cortarUtf16(linhas[i], kPlanoCaracteresDaLinha);
      caracteres += base::comprimentoUtf16(r);
      resultados.push_back(std::move(r));
    }
  }
  co_return planoResultado(resultados, kPlanoBuscaLimitada);
}

// Code points of valid UTF-8 (after mending), for a test per character.
std::u32string planoPontos(std::string_view texto) {
  const std::string valido = base::utf8Leniente(texto);
  std::u32string r;
  for (const char* p = valido.c_str(); *p; p = g_utf8_next_char(p)) r.push_back(g_utf8_get_char(p));
  return r;
}

} // namespace

bool padraoPlanoCasa(std::string_view padraoOriginal, std::string_view caminhoOriginal) {
  std::string padraoTexto(padraoOriginal), caminhoTexto(caminhoOriginal);
  std::replace(padraoTexto.begin(), padraoTexto.end(), '\\', '/');
  std::replace(caminhoTexto.begin(), caminhoTexto.end(), '\\', '/');
  if (padraoTexto.empty() || base::comprimentoUtf16(padraoTexto) > kPlanoMaximoDoPadrao ||
      base::comprimentoUtf16(caminhoTexto) > kPlanoMaximoDoCaminhoTestado)
    return false;
  const std::u32string p = planoPontos(padraoTexto);
  const std::u32string s = planoPontos(caminhoTexto);
  const std::size_t P = p.size();
  const std::size_t S = s.size();
  // casa[i][j]: the pattern from i matches the path from j.
  std::vector<char> casa((P + 1) * (S + 1), 0);
  auto em = [&](std::size_t i, std::size_t j) -> char& { return casa[i * (S + 1) + j]; };
  em(P, S) = 1;
  for (std::size_t i = P; i-- > 0;) {
    const bool duplo = p[i] == U'*' && i + 1 < P && p[i + 1] == U'*';
    const bool comBarra = duplo && i + 2 < P && p[i + 2] == U'/';
    // Whether the rest after "**" matches from some position at or after j.
    bool adiante = false;
    for (std::size_t j = S + 1; j-- > 0;) {
      char v = 0;
      if (duplo) {
        adiante = adiante || em(i + 2, j);
        const bool inicioDeSegmento = j == 0 || s[j - 1] == U'/';
        v = adiante || (comBarra && inicioDeSegmento && em(i + 3, j));
      } else if (p[i] == U'*') {
        v = em(i + 1, j) || (j < S && s[j] != U'/' && em(i, j + 1));
      } else if (p[i] == U'?') {
        v = j < S && s[j] != U'/' && em(i + 1, j + 1);
      } else {
        v = j < S && s[j] == p[i] && em(i + 1, j + 1);
      }
      em(i, j) = v;
    }
  }
  return em(0, 0) != 0;
}

// A project on SSH or on another device is read as a mention is: through the
// conversation's terminal or the other device's reference operations, within
// the time the plan read has left. Its map goes without symbols.
LeiturasDoPlano::FonteRemota& LeiturasDoPlano::fonteRemota() {
  static FonteRemota f{
      .mapear = [](Projeto projeto, std::string conversaId,
                   std::chrono::milliseconds prazo) -> base::Tarefa<std::optional<MapaDoProjeto>> {
        auto mapear = MencoesDoProjeto::mapear(std::move(projeto), std::move(conversaId), false, prazo);
        co_return co_await std::move(mapear);
      },
      .ler = [](Projeto projeto, std::string conversaId, std::string caminho,
                std::chrono::milliseconds prazo) -> base::Tarefa<std::string> {
        auto ler = MencoesDoProjeto::ler(std::move(projeto), std::move(conversaId), std::move(caminho), prazo);
        co_return co_await std::move(ler);
      }};
  return f;
}

base::Tarefa<std::string> LeiturasDoPlano::executar(std::string nome, nlohmann::ordered_json argumentos,
                                                    std::string conversaId, std::optional<Projeto> projeto) {
  if (!projeto || conversaId.empty()) planoRecusar("project_required");
  const nlohmann::ordered_json args = argumentos.is_object() ? argumentos : nlohmann::ordered_json::object();
  const bool conhecida = nome == "ler_arquivo" || nome == "listar_pasta" || nome == "encontrar_arquivos" ||
                         nome == "buscar_arquivos";
  if (!conhecida) planoRecusar("reference_pattern_unsupported");
  const std::string caminho = planoCaminhoRelativo(nome, args, *projeto);
  PlanoLeitura leitura(*projeto, conversaId);
  co_await leitura.abrir();

  if (nome == "ler_arquivo") {
    auto ler = planoLerArquivo(leitura, caminho, args);
    co_return co_await std::move(ler);
  }
  if (nome == "listar_pasta") {
    auto listar = leitura.entradas(caminho, true);
    const std::vector<ReferenciaLocal> entradas = co_await std::move(listar);
    std::vector<std::string> linhas;
    for (const auto& e : entradas) {
      if (linhas.size() >= kPlanoItensDaListagem) break;
      linhas.push_back(e.caminho + (e.ehPasta ? "/" : ""));
    }
    co_return planoResultado(linhas, kPlanoListagemLimitada);
  }
  std::string padrao = planoPadrao(nome, args);
  if (nome == "buscar_arquivos") {
    auto buscar = planoBuscar(leitura, caminho, args, std::move(padrao));
    co_return co_await std::move(buscar);
  }
  auto listar = leitura.entradas(caminho, false);
  const std::vector<ReferenciaLocal> entradas = co_await std::move(listar);
  std::vector<std::string> achados;
  for (const auto& e : entradas) {
    leitura.restante();
    if (e.ehPasta) continue;
    if (!padraoPlanoCasa(padrao, planoDentroDaPasta(caminho, e.caminho))) continue;
    achados.push_back(e.caminho);
    if (achados.size() >= kPlanoItensDaListagem) break;
  }
  co_return planoResultado(achados, kPlanoListagemLimitada);
}

void ligarModoPlanoNoExecutor() {
  auto& v = Ferramentas::instance().vizinhos;
  v.modoPlano = [] { return ModoPlano::ativo(); };
  v.planoPermite = [](const std::string& nome) { return ModoPlano::permite(nome); };
  v.leiturasDoPlano = [](std::string nome, nlohmann::ordered_json argumentos, std::string conversaId,
                         std::optional<Projeto> projeto) {
    return LeiturasDoPlano::executar(std::move(nome), std::move(argumentos), std::move(conversaId),
                                     std::move(projeto));
  };
}

} // namespace zerezi
