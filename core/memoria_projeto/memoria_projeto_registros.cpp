// What a coding turn reads of the project memory and what it leaves there:
// the bounded context text, one factual record per finished turn and the
// portable summaries of compactions. Files inside a project are read by
// anyone who opens it, so the records keep short one-line facts only.
#include "core/memoria_projeto/memoria_projeto.hpp"

#include <array>

#include "base/regex.hpp"
#include "base/texto.hpp"
#include "core/memoria_projeto/contexto_memoria_projeto.hpp"
#include "llm/ciclo/compactacao_de_ferramentas.hpp"
#include "sync/primitivas_cripto.hpp"
#include "textos/idioma.hpp"

namespace zerezi {
namespace {

constexpr const char* kRegistrosCorte = "\n[trecho limitado]\n";
constexpr std::size_t kRegistrosTamanhoDoCorte = 19;
constexpr const char* kRegistrosOmitido = "[conteúdo omitido]";
constexpr const char* kRegistrosCredencial = "[credencial omitida]";
constexpr std::size_t kRegistrosMaiorFato = 600;
constexpr std::size_t kRegistrosItensPorSecao = 20;
constexpr std::size_t kRegistrosMaiorSessao = 300;
constexpr std::size_t kRegistrosItensDoResumo = 12;
constexpr std::size_t kRegistrosMaiorItemDoResumo = 602;

struct RegrasDosRegistros {
  base::Regex cerca{"```[\\s\\S]*?```"};
  base::Regex pem{"-----BEGIN ([A-Z0-9 ]+)-----[\\s\\S]*?-----END \\1-----"};
  // Short provider keys and GitHub tokens the general redactor lets through
  // (it wants longer ones); case matters, as the issuers write them.
  base::Regex tokens{"\\b(?:(?:sk|xai|pplx)-[A-Za-z0-9_-]{8,}|gh[pousr]_[A-Za-z0-9_]+|github_pat_[A-Za-z0-9_]+|"
                     "eyJ[A-Za-z0-9_-]*\\.[A-Za-z0-9_-]+\\.[A-Za-z0-9_-]+)\\b"};
  base::Regex atribuicao{"(?:senha|password|token|secret|api[_-]?key|authorization)\\s*[:=]\\s*[^;\\r\\n]*",
                         {.ignorarCaixa = true}};
  base::Regex bruto{"(?:prompt|transcript|terminal output|saída bruta)\\s*:[\\s\\S]*$", {.ignorarCaixa = true}};
  // The redactor may already have put its marker where the password was.
  base::Regex urlComSenha{"\\bhttps?://[^\\s:/@]+:(?:\\[SEGREDO REDIGIDO PELO ZEREZI\\]|[^\\s@/]*)@",
                          {.ignorarCaixa = true}};
  base::Regex email{"[A-Za-z0-9._%+-]+@[A-Za-z0-9-]+(?:\\.[A-Za-z0-9-]+)*\\.[A-Za-z]{2,}"};
  base::Regex etiqueta{"<[^>]*>"};
};

const RegrasDosRegistros& regrasDosRegistros() {
  static const RegrasDosRegistros r;
  return r;
}

struct RotuloDoRegistro {
  const char* pt;
  const char* en;
  const char* ja;
};

// English and Japanese records get labels of their own; every other
// language keeps the Portuguese ones.
constexpr std::array<RotuloDoRegistro, 8> kRotulosDoRegistro = {{
    {"Objetivo", "Objective", "目的"},
    {"Feito", "Completed work", "完了した作業"},
    {"Arquivos", "Files", "ファイル"},
    {"Testes e resultado", "Tests and results", "テストと結果"},
    {"Decisões", "Decisions", "決定事項"},
    {"Pendências", "Pending work", "未完了の作業"},
    {"Arquivos-chave", "Key files", "主要ファイル"},
    {"Não registrado.", "Not recorded.", "未記録。"},
}};

std::string registrosDigest(const std::string& conta, const std::string& sessao) {
  std::string dados = conta;
  dados.push_back('\0');
  dados += sessao;
  return primitivas::hex(primitivas::sha256(dados));
}

std::vector<std::string> registrosLinhas(const std::string& texto) {
  std::vector<std::string> r;
  std::size_t de = 0;
  for (;;) {
    const auto ate = texto.find('\n', de);
    r.push_back(texto.substr(de, ate == std::string::npos ? std::string::npos : ate - de));
    if (ate == std::string::npos) return r;
    de = ate + 1;
  }
}

[[noreturn]] void registrosFormato(const char* mensagem) { throw ErroDeFormatoDaMemoria(t(mensagem)); }

// Runs inside the project's queue: the day's journal gets the entry once.
base::Tarefa<void> registrosNaFila(MemoriaProjeto* memoria, std::string sessao, std::string conteudo,
                                   std::string tipo) {
  memoria->_validar(true);
  const std::int64_t agora = agoraDaMemoria();
  const std::string data = dataLocalDaMemoria(agora);
  const std::string caminho = ".zerezi/historico/" + data + ".md";
  // The walk first: a linked .zerezi is refused as such, not by the reader.
  auto guarda = memoria->_guardar(caminho);
  co_await std::move(guarda);
  auto leitura = memoria->_ler(caminho);
  const std::optional<std::string> anterior = co_await std::move(leitura);
  memoria->_validar(true);
  const std::string abertura = "<!-- zerezi:" + tipo + ":" + registrosDigest(memoria->conta(), sessao) + " -->";
  if (anterior && anterior->find(abertura) != std::string::npos) co_return;
  const std::string base = anterior ? *anterior : "# " + data + "\n";
  const std::string novo = base + "\n" + abertura + "\n<!-- zerezi:registrado:" + instanteLocalDaMemoria(agora) +
                           " -->\n" + conteudo + "\n<!-- /zerezi:" + tipo + " -->\n";
  auto copia = memoria->_backup(caminho, anterior);
  co_await std::move(copia);
  auto gravacao = memoria->_gravar(caminho, novo, anterior);
  co_await std::move(gravacao);
}

} // namespace

std::string linhasDoResumoPortavel(const std::string& texto) {
  const std::string marcador = kMarcadorDeContinuidade;
  if (base::comprimentoUtf16(texto) > static_cast<std::size_t>(ResumoContinuidade::kMaiorResumo) ||
      !base::aparar(texto).starts_with(marcador))
    registrosFormato("Resumo portátil inválido ou grande demais.");
  const std::vector<std::string> linhas = registrosLinhas(base::aparar(limparTextoDaMemoria(texto)));
  if (linhas.front() != marcador) registrosFormato("Marcador do resumo portátil inválido.");
  for (std::size_t i = 1; i < linhas.size(); ++i)
    if (linhas[i].find(marcador) != std::string::npos) registrosFormato("Marcador do resumo portátil inválido.");

  std::vector<std::string> titulos;
  std::vector<std::string> saida = {marcador};
  std::size_t naSecao = 0;
  std::size_t total = 0;
  for (std::size_t i = 1; i < linhas.size(); ++i) {
    const std::string& linha = linhas[i];
    if (base::aparar(linha).empty()) {
      saida.emplace_back();
    } else if (linha.starts_with("## ")) {
      titulos.push_back(linha.substr(3));
      saida.push_back(linha);
      naSecao = 0;
    } else if (linha.starts_with("- ") && !titulos.empty() && naSecao + 1 <= kRegistrosItensDoResumo &&
               base::comprimentoUtf16(linha) <= kRegistrosMaiorItemDoResumo && linha.find("```") == std::string::npos) {
      saida.push_back("- " + MemoriaProjeto::_factual(linha.substr(2)));
      ++naSecao;
      ++total;
    } else {
      registrosFormato("Resumo aceita somente cinco seções com fatos curtos.");
    }
  }
  bool conhecidos = false;
  for (const char* idioma : {"pt", "en", "ja"})
    conhecidos = conhecidos || titulos == ResumoContinuidade::titulos(idioma);
  if (total == 0 || !conhecidos) registrosFormato("As cinco seções do resumo são obrigatórias.");
  std::string r;
  for (std::size_t i = 0; i < saida.size(); ++i) r += (i ? "\n" : "") + saida[i];
  return r;
}

base::Tarefa<std::string> MemoriaProjeto::contexto(bool injetarAgentsMd) {
  auto carga = carregar();
  EstadoMemoriaProjeto estado = co_await std::move(carga);
  // A guide of a mebibyte takes longer to clean than a frame lasts.
  auto montagem = base::emTrabalhador(
      [estado = std::move(estado), injetarAgentsMd]() { return montarContextoDaMemoria(estado, injetarAgentsMd); });
  std::string texto = co_await std::move(montagem);
  _validar();
  co_return texto;
}

base::Tarefa<void> MemoriaProjeto::registrarSessao(std::string sessao, std::string objetivo,
                                                   std::vector<std::string> feito, std::vector<std::string> arquivos,
                                                   std::vector<std::string> testes,
                                                   std::vector<std::string> pendencias) {
  const std::string conteudo = _entrada(objetivo, {{"Feito", std::move(feito)},
                                                   {"Arquivos", std::move(arquivos)},
                                                   {"Testes e resultado", std::move(testes)},
                                                   {"Decisões", {}},
                                                   {"Pendências", std::move(pendencias)}});
  auto registro = _registrar(std::move(sessao), conteudo, "sessao");
  co_await std::move(registro);
}

base::Tarefa<void> MemoriaProjeto::salvarResumoPortavel(std::string sessao, std::string texto) {
  _validar(true);
  const std::string aceito = linhasDoResumoPortavel(texto);
  auto registro = _registrar(std::move(sessao), aceito, "resumo");
  co_await std::move(registro);
}

base::Tarefa<void> MemoriaProjeto::_registrar(std::string sessao, std::string conteudo, std::string tipo) {
  _validar(true);
  if (base::aparar(sessao).empty() || base::comprimentoUtf16(sessao) > kRegistrosMaiorSessao)
    registrosFormato("Identificador da sessão inválido.");
  std::function<base::Tarefa<void>()> acao = [this, sessao = std::move(sessao), conteudo = std::move(conteudo),
                                              tipo = std::move(tipo)]() {
    return registrosNaFila(this, sessao, conteudo, tipo);
  };
  auto fila = _serial(std::move(acao));
  co_await std::move(fila);
}

std::string MemoriaProjeto::_entrada(const std::string& objetivo,
                                     const std::vector<std::pair<std::string, std::vector<std::string>>>& secoes) {
  const std::string& idioma = Idioma::atual();
  std::string r = "## " + _rotulo("Objetivo", idioma) + ": " + _factual(objetivo) + "\n";
  for (std::size_t s = 0; s < secoes.size(); ++s) {
    const auto& [rotulo, itens] = secoes[s];
    std::string linha = "**" + _rotulo(rotulo, idioma) + ":** ";
    if (itens.empty()) {
      linha += _rotulo("Não registrado.", idioma);
    } else {
      for (std::size_t i = 0; i < std::min(itens.size(), kRegistrosItensPorSecao); ++i)
        linha += (i ? "; " : "") + _factual(itens[i]);
    }
    r += (s ? "\n" : "") + linha;
  }
  return r;
}

std::string MemoriaProjeto::_factual(const std::string& texto) {
  const auto& g = regrasDosRegistros();
  std::string r = limparTextoDaMemoria(texto);
  r = g.cerca.substituir(r, kRegistrosOmitido);
  r = g.pem.substituir(r, kRegistrosCredencial);
  r = g.tokens.substituir(r, kRegistrosCredencial);
  r = g.atribuicao.substituir(r, kRegistrosCredencial);
  r = g.bruto.substituir(r, kRegistrosOmitido);
  r = g.urlComSenha.substituir(r, std::string("https://") + kRegistrosCredencial + "@");
  r = g.email.substituir(r, "[e-mail omitido]");
  if (r.find_first_of("\r\n") != std::string::npos || r.find("```") != std::string::npos) return kRegistrosOmitido;
  return _cortar(base::aparar(g.etiqueta.substituir(r, " ")), kRegistrosMaiorFato);
}

std::string MemoriaProjeto::_cortar(const std::string& texto, std::size_t limite, bool finalDoTexto) {
  if (base::comprimentoUtf16(texto) <= limite) return texto;
  if (limite <= kRegistrosTamanhoDoCorte) return base::cortarUtf16(kRegistrosCorte, limite);
  const std::size_t resto = limite - kRegistrosTamanhoDoCorte;
  if (finalDoTexto) return kRegistrosCorte + finalUtf16(texto, resto);
  return base::cortarUtf16(texto, resto) + kRegistrosCorte;
}

std::string MemoriaProjeto::_rotulo(const std::string& texto, const std::string& idioma) {
  for (const auto& r : kRotulosDoRegistro) {
    if (texto != r.pt) continue;
    if (idioma == "en") return r.en;
    if (idioma == "ja") return r.ja;
    return r.pt;
  }
  return texto;
}

} // namespace zerezi
