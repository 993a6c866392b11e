// The completion audit: what blocks a task from being reported done, what was
// verified and changed, and the closing of the record with its proof.
#include <regex>

#include <nlohmann/json.hpp>

#include "base/texto.hpp"
#include "core/governanca/conclusao/comando_de_consulta.hpp"
#include "core/governanca/conclusao/conclusao_deterministica.hpp"

namespace zerezi {

namespace {

using Json = nlohmann::ordered_json;

constexpr std::string_view kMateriais[] = {"escrever_arquivo", "editar_arquivo", "aplicar_patch",
                                           "remover_arquivo", "editar_notebook", "linguagem_renomear",
                                           "rodar_comando", "rodar_em_segundo_plano", "delegar_em_segundo_plano",
                                           "parar_tarefa", "mover_arquivo", "copiar_arquivo"};
constexpr std::string_view kAlteracoes[] = {"escrever_arquivo", "editar_arquivo",  "aplicar_patch",
                                            "remover_arquivo",  "editar_notebook", "linguagem_renomear"};
constexpr std::string_view kConsultas[] = {"ler_arquivo", "listar_pasta", "encontrar_arquivos", "buscar_arquivos",
                                           "ler_pagina",  "pesquisar_web", "ver_tarefas",
                                           "ver_trabalhos_em_segundo_plano"};
constexpr std::string_view kObservacoes[] = {"linguagem_diagnosticar", "ver_navegador_aberto", "agir_no_navegador"};
constexpr std::string_view kLeituras[] = {"ler_arquivo", "listar_pasta", "encontrar_arquivos", "buscar_arquivos"};

constexpr const char* kSemTeste =
    "As alterações foram entregues sem teste, análise ou build executado depois da última edição.";

template <std::size_t N>
bool em(const std::string_view (&conjunto)[N], std::string_view nome) {
  return std::find(std::begin(conjunto), std::end(conjunto), nome) != std::end(conjunto);
}

bool leituraOuPagina(std::string_view n) { return em(kLeituras, n) || n == "ler_pagina"; }
bool emSegundoPlano(std::string_view n) { return n == "rodar_em_segundo_plano" || n == "delegar_em_segundo_plano"; }

const std::regex& padraoDeVerificacao() {
  static const std::regex r(
      "(^|[\\s;&|])(test|tests|pytest|phpunit|jest|vitest|mocha|rspec|cargo test|go test|dart test|flutter test|"
      "flutter analyze|analyze|lint|eslint|ruff|mypy|pyright|tsc|typecheck|check|gradle|gradlew|mvn test|build|"
      "compile|doctor|format --set-exit-if-changed)(?=[\\s;&|]|$)",
      std::regex::ECMAScript | std::regex::icase);
  return r;
}

// One item of any of the three kinds, seen through the audit's accessors.
struct Item {
  std::string ferramenta;
  bool ok = false;
  std::string detalhe; // trimmed
  std::string saida;
};

std::vector<Item> itensDe(const std::vector<AcaoDaIa>& acoes) {
  std::vector<Item> r;
  for (const auto& a : acoes) r.push_back({a.ferramenta(), a.ok(), base::aparar(a.detalhe()), a.saida()});
  return r;
}

std::vector<Item> itensDe(const std::vector<RespostaFerramenta>& respostas) {
  std::vector<Item> r;
  for (const auto& x : respostas) r.push_back({x.nome, x.ok, base::aparar(x.detalhe), x.texto});
  return r;
}

std::string textoDe(const Json& j, const char* chave) {
  auto it = j.find(chave);
  if (it == j.end() || it->is_null()) return "";
  return it->is_string() ? it->get<std::string>() : it->dump();
}

bool terminou(const Json& entrada) {
  const std::string e = textoDe(entrada, "estado");
  return e == "concluida" || e == "falhou";
}

std::vector<Item> terminadosDoDiario(const ExecucaoDaTarefa& e) {
  std::vector<Item> r;
  for (const auto& d : e.diario) {
    const Json& j = d.json();
    if (!terminou(j)) continue;
    auto ok = j.find("ok");
    r.push_back({textoDe(j, "ferramenta"), ok != j.end() && ok->is_boolean() && ok->get<bool>(),
                 base::aparar(textoDe(j, "detalhe")), textoDe(j, "saida")});
  }
  return r;
}

bool verificacao(const Item& i) {
  return ConclusaoDeterministica::_verificacao(i.detalhe, i.ferramenta, i.ok, i.saida);
}

bool falhaFoiTratada(const std::vector<Item>& itens, std::size_t i) {
  const std::string& f = itens[i].ferramenta;
  const std::string& a = itens[i].detalhe;
  if (em(kObservacoes, f)) {
    for (std::size_t j = 0; j < itens.size(); ++j)
      if (j != i && verificacao(itens[j])) return true;
  }
  bool releu = false, verificou = false;
  for (std::size_t j = i + 1; j < itens.size(); ++j) {
    const Item& x = itens[j];
    if (!x.ok) continue;
    if (!a.empty() && x.detalhe == a && em(kLeituras, x.ferramenta)) releu = true;
    if (verificacao(x)) verificou = true;
    if (leituraOuPagina(f) && ConclusaoDeterministica::_material(x.ferramenta)) return true;
    if (f == "rodar_comando" && emSegundoPlano(x.ferramenta)) return true;
    if (x.ferramenta == f && (f == "rodar_comando" || a.empty() || x.detalhe == a)) return true;
  }
  return em(kAlteracoes, f) && releu && verificou;
}

void semRepetir(std::vector<std::string>& v) {
  std::vector<std::string> r;
  for (auto& s : v)
    if (std::find(r.begin(), r.end(), s) == r.end()) r.push_back(std::move(s));
  v = std::move(r);
}

std::string citada(const std::string& detalhe) {
  if (base::comprimentoUtf16(detalhe) <= 120) return detalhe;
  return base::cortarUtf16(detalhe, 117) + "…";
}

AuditoriaDaTarefa auditar(const std::vector<Item>& itens, bool exigeAcao, bool exigeAlteracao) {
  AuditoriaDaTarefa r;
  std::optional<std::size_t> ultimaAlteracao, ultimaVerificacao, ultimoSegundoPlano;
  std::vector<std::string> avisosDeConsulta;
  for (std::size_t i = 0; i < itens.size(); ++i) {
    const Item& x = itens[i];
    const std::string alvo = x.detalhe.empty() ? x.ferramenta : x.detalhe;
    if (x.ok && ConclusaoDeterministica::_material(x.ferramenta)) r.houveAcaoMaterial = true;
    if (x.ok && ConclusaoDeterministica::_alteracao(x.ferramenta)) {
      r.alteracoes.push_back(alvo);
      r.houveAlteracao = true;
      if (ConclusaoDeterministica::_alteracaoExigeVerificacao(x.ferramenta, x.detalhe)) ultimaAlteracao = i;
    }
    if (ultimaAlteracao == i) r.verificacoesPosteriores.clear();
    if (verificacao(x)) {
      r.verificacoes.push_back(alvo);
      r.verificacoesPosteriores.push_back(alvo);
      ultimaVerificacao = i;
    }
    if (x.ok && emSegundoPlano(x.ferramenta)) {
      ultimoSegundoPlano = i;
      r.delegou = true;
    }
    if (x.ok || falhaFoiTratada(itens, i)) continue;
    if (em(kConsultas, x.ferramenta) ||
        (x.ferramenta == "rodar_comando" && ComandoDeConsulta::somenteLeitura(x.detalhe))) {
      avisosDeConsulta.push_back(x.detalhe.empty()
                                     ? "Uma consulta (" + x.ferramenta + ") falhou; isso não impede a conclusão."
                                     : "A consulta \"" + citada(x.detalhe) + "\" falhou; isso não impede a conclusão.");
    } else {
      std::string motivo = x.detalhe.empty() ? "A ferramenta " + x.ferramenta + " falhou e não foi recuperada."
                                             : "A falha em " + x.ferramenta + " (" + x.detalhe + ") não foi recuperada.";
      r.falhas.push_back(motivo);
      r.bloqueios.push_back(std::move(motivo));
    }
  }
  if (exigeAcao && !r.houveAcaoMaterial) r.bloqueios.push_back("Nenhuma ação material solicitada foi concluída.");
  if (exigeAlteracao && !r.houveAlteracao && !ultimoSegundoPlano) {
    r.bloqueios.push_back("O pedido exige alteração no projeto, mas nenhuma edição foi confirmada. Comandos de "
                          "descoberta não contam como implementação.");
  }
  const auto depois = [&](const std::optional<std::size_t>& p) { return p && *p > *ultimaAlteracao; };
  if (ultimaAlteracao && !depois(ultimaVerificacao) && !depois(ultimoSegundoPlano)) r.avisos.push_back(kSemTeste);
  for (auto& a : avisosDeConsulta) r.avisos.push_back(std::move(a));
  for (auto* v : {&r.bloqueios, &r.avisos, &r.verificacoes, &r.verificacoesPosteriores, &r.alteracoes, &r.falhas})
    semRepetir(*v);
  return r;
}

bool casaCaminho(const std::string& a, const std::string& b) {
  const auto terminaCom = [](const std::string& x, const std::string& y) {
    return x.size() > y.size() && x.compare(x.size() - y.size(), y.size(), y) == 0 &&
           x[x.size() - y.size() - 1] == '/';
  };
  return a == b || terminaCom(a, b) || terminaCom(b, a);
}

} // namespace

bool ConclusaoDeterministica::_material(std::string_view f) { return em(kMateriais, f) || f.starts_with("mcp__"); }

bool ConclusaoDeterministica::_alteracao(std::string_view f) { return em(kAlteracoes, f); }

bool ConclusaoDeterministica::_alteracaoExigeVerificacao(std::string_view ferramenta, std::string_view alvo) {
  if (!_alteracao(ferramenta)) return false;
  std::string a = base::minusculas(base::aparar(alvo));
  std::replace(a.begin(), a.end(), '\\', '/');
  if (a.empty()) return true;
  if (a.starts_with(".zerezi/") || a.find("/.zerezi/") != std::string::npos) return false;
  for (std::string_view fim : {".md", ".txt", ".rst", ".ipynb"})
    if (a.ends_with(fim)) return false;
  return true;
}

bool ConclusaoDeterministica::_verificacao(std::string_view comando, std::string_view ferramenta, bool ok,
                                           std::string_view saida) {
  if (!ok) return false;
  if (ferramenta == "rodar_comando") return std::regex_search(base::minusculas(comando), padraoDeVerificacao());
  if (ferramenta == "validar_projeto") return true;
  if (ferramenta != "ver_tarefas") return false;
  std::string s = base::minusculas(saida);
  std::erase(s, ' ');
  return s.find("\"estado\":\"terminou\"") != std::string::npos && s.find("\"codigo_saida\":1") == std::string::npos;
}

std::vector<std::string> ConclusaoDeterministica::_arquivosSeguros(const std::vector<std::string>& caminhos) {
  static const std::regex kDrive("^[A-Za-z]:/");
  std::vector<std::string> r;
  for (const auto& bruto : caminhos) {
    std::string c = base::aparar(bruto);
    std::replace(c.begin(), c.end(), '\\', '/');
    if (c.empty() || c.starts_with(".zerezi/") || c.find("/.zerezi/") != std::string::npos) continue;
    std::vector<std::string> segmentos;
    std::size_t inicio = 0;
    while (inicio <= c.size()) {
      const std::size_t fim = std::min(c.find('/', inicio), c.size());
      if (fim > inicio) segmentos.push_back(c.substr(inicio, fim - inicio));
      inicio = fim + 1;
    }
    if (segmentos.empty() || std::find(segmentos.begin(), segmentos.end(), "..") != segmentos.end()) continue;
    std::string seguro;
    if (c.front() == '/' || std::regex_search(c, kDrive)) {
      seguro = segmentos.back();
    } else {
      for (const auto& s : segmentos) seguro += (seguro.empty() ? "" : "/") + s;
    }
    if (!seguro.empty() && std::find(r.begin(), r.end(), seguro) == r.end()) r.push_back(std::move(seguro));
  }
  return r;
}

AuditoriaDaTarefa ConclusaoDeterministica::auditarAcoes(const std::vector<AcaoDaIa>& acoes, bool exigeAcao,
                                                        bool exigeAlteracao) {
  return auditar(itensDe(acoes), exigeAcao, exigeAlteracao);
}

AuditoriaDaTarefa ConclusaoDeterministica::auditarRespostas(const std::vector<RespostaFerramenta>& respostas,
                                                            bool exigeAcao, bool exigeAlteracao) {
  return auditar(itensDe(respostas), exigeAcao, exigeAlteracao);
}

AuditoriaDaTarefa ConclusaoDeterministica::auditarExecucao(const ExecucaoDaTarefa& e,
                                                           const std::vector<AcaoDaIa>& acoes) {
  const auto diario = terminadosDoDiario(e);
  if (diario.empty()) return auditarAcoes(acoes, e.exigeAcao, e.exigeAlteracao);
  return auditar(diario, e.exigeAcao, e.exigeAlteracao);
}

AuditoriaDaTarefa ConclusaoDeterministica::finalizar(ExecucaoDaTarefa& e, const std::vector<AcaoDaIa>& acoes,
                                                     std::int64_t agora, const DestinoDoTurno& destino) {
  AuditoriaDaTarefa auditoria = auditarExecucao(e, acoes);
  std::vector<std::string> bloqueios;
  if (!destino.ferramentasDisponiveis) bloqueios.push_back("O motor ou a API não disponibilizou ferramentas de código.");
  if (!destino.persistido) {
    const std::string motivo = base::aparar(destino.motivoNaoPersistido);
    bloqueios.push_back(motivo.empty() ? "As alterações não foram persistidas no destino real da conversa." : motivo);
  } else if (destino.exigirArquivosConfirmados && auditoria.houveAlteracao && destino.arquivosConfirmados.empty()) {
    bloqueios.push_back("A área isolada não confirmou nenhum arquivo alterado no projeto real.");
  }
  for (const auto& b : auditoria.bloqueios) bloqueios.push_back(b);
  semRepetir(bloqueios);

  const bool transferida = bloqueios.empty() && auditoria.delegou && auditoria.verificacoes.empty();
  const std::string estado = !bloqueios.empty() ? "bloqueada" : transferida ? "transferida" : "concluida";
  e.pendencias = bloqueios;
  e.etapa = estado;

  auto diario = terminadosDoDiario(e);
  const std::vector<Item> base = diario.empty() ? itensDe(acoes) : std::move(diario);
  bool alteracaoCodigo = false;
  std::int64_t confirmadas = 0;
  for (const auto& x : base) {
    if (x.ok && _alteracaoExigeVerificacao(x.ferramenta, x.detalhe)) alteracaoCodigo = true;
    if (x.ok && _material(x.ferramenta)) ++confirmadas;
  }

  ComprovanteDaTarefa c;
  c.estado = estado;
  c.tipo = alteracaoCodigo ? "alteracao_codigo" : transferida ? "delegacao" : "acao";
  c.persistenciaConfirmada = destino.persistido;
  c.acoesConfirmadas = confirmadas;
  c.geradoEm = agora;
  if (destino.persistido) {
    const std::vector<std::string> confirmados = _arquivosSeguros(destino.arquivosConfirmados);
    c.arquivosPersistidos = confirmados;
    // Matched against what the area confirmed only: two changed files may
    // share a base name ("a.ts" and "src/a.ts") and both were changed.
    for (const auto& alterado : _arquivosSeguros(auditoria.alteracoes)) {
      const bool casou = std::any_of(confirmados.begin(), confirmados.end(),
                                     [&](const std::string& p) { return casaCaminho(p, alterado); });
      if (!casou) c.arquivosPersistidos.push_back(alterado);
    }
  }
  if (transferida || e.origemRetomadaId) {
    std::string assinatura = "sem-diario";
    if (!e.diario.empty()) {
      assinatura = textoDe(e.diario.back().json(), "assinatura");
      if (base::comprimentoUtf16(assinatura) > 12) assinatura = base::cortarUtf16(assinatura, 12);
    }
    std::string checkpoint = "sem-checkpoint";
    if (e.checkpoint) {
      if (std::string id = textoDe(e.checkpoint->json(), "id"); !id.empty()) checkpoint = id;
    }
    c.idHandoff = e.origemRetomadaId.value_or("local") + ":" + checkpoint + ":" + assinatura + ":" +
                  std::to_string(agora);
  }
  c.verificacoes = auditoria.verificacoesPosteriores;
  c.falhas = auditoria.falhas;
  c.pendencias = bloqueios;
  e.comprovante = c;
  e.atualizadaEm = agora;
  for (const auto& v : auditoria.verificacoes) {
    std::string linha = "Verificado · " + v;
    if (std::find(e.evidencias.begin(), e.evidencias.end(), linha) == e.evidencias.end())
      e.evidencias.push_back(std::move(linha));
  }
  auditoria.bloqueios = std::move(bloqueios);
  return auditoria;
}

void ConclusaoDeterministica::registrarEncerramento(ExecucaoDaTarefa& e, std::int64_t agora, const std::string& estado,
                                                    const std::vector<std::string>& falhas,
                                                    const std::vector<std::string>& pendencias, bool persistido) {
  std::int64_t confirmadas = 0;
  for (const auto& x : terminadosDoDiario(e))
    if (x.ok && _material(x.ferramenta)) ++confirmadas;
  ComprovanteDaTarefa c;
  c.estado = estado;
  c.tipo = e.exigeVerificacao ? "alteracao_codigo" : "acao";
  c.persistenciaConfirmada = persistido;
  c.acoesConfirmadas = confirmadas;
  c.geradoEm = agora;
  c.falhas = falhas;
  c.pendencias = pendencias;
  e.comprovante = c;
  e.atualizadaEm = agora;
}

} // namespace zerezi
