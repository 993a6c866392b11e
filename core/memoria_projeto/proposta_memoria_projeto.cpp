// Proposals for the managed block of AGENTS.md: the whole new guide, its
// diff for review and the hash of the text it stands on. Applying one checks
// that the guide still holds that text, keeps a backup of it and leaves the
// pointer files other coding tools read.
#include <cstring>

#include "base/texto.hpp"
#include "core/diferencas/diff_de_linhas.hpp"
#include "core/memoria_projeto/memoria_projeto.hpp"
#include "textos/idioma.hpp"

namespace zerezi {

namespace {

constexpr const char* kPropostaPonteiro = "@AGENTS.md\n";

// A marker that neither text holds, so that it can stand in for a character
// the line diff would otherwise read as a break.
std::string propostaMarcador(const char* nome, const std::string& a, const std::string& b) {
  std::string marcador = std::string(1, '\0') + nome + std::string(1, '\0');
  while (a.find(marcador) != std::string::npos || b.find(marcador) != std::string::npos) marcador += "_";
  return marcador;
}

std::string propostaTrocar(std::string texto, const std::string& de, const std::string& para) {
  if (de.empty()) return texto;
  std::string r;
  std::size_t inicio = 0;
  for (auto p = texto.find(de); p != std::string::npos; p = texto.find(de, inicio)) {
    r.append(texto, inicio, p - inicio);
    r += para;
    inicio = p + de.size();
  }
  r.append(texto, inicio, std::string::npos);
  return r;
}

// Carriage returns and a missing final break survive the line diff as
// markers and come back in the patch text.
std::string propostaPreparar(const std::string& texto, const std::string& cr, const std::string& fim) {
  std::string r = propostaTrocar(texto, "\r", cr);
  if (!r.empty() && r.back() != '\n') r += fim;
  return r;
}

// The block's earlier body without its timestamp line, trimmed.
std::string propostaCorpoSemCarimbo(const std::string& corpo) {
  static const std::string kCarimbo = "<!-- zerezi:atualizado:";
  std::string r;
  std::size_t inicio = 0;
  for (auto p = corpo.find(kCarimbo); p != std::string::npos; p = corpo.find(kCarimbo, inicio)) {
    // "[^>]* -->": the first '>' after the prefix must close " -->".
    const auto fecha = corpo.find('>', p + kCarimbo.size());
    if (fecha == std::string::npos || fecha < p + kCarimbo.size() + 3 || corpo.compare(fecha - 3, 3, " --") != 0) {
      r.append(corpo, inicio, p + 1 - inicio);
      inicio = p + 1;
      continue;
    }
    r.append(corpo, inicio, p - inicio);
    std::size_t depois = fecha + 1;
    if (depois < corpo.size() && corpo[depois] == '\r') ++depois;
    if (depois < corpo.size() && corpo[depois] == '\n') ++depois;
    inicio = depois;
  }
  r.append(corpo, inicio, std::string::npos);
  return base::aparar(r);
}

base::Tarefa<void> propostaAplicarNaFila(MemoriaProjeto* memoria, PropostaMemoriaProjeto proposta) {
  memoria->_validar(true);
  if (proposta.projeto() != memoria->projeto().identidadeNoCatalogo() || proposta.conta() != memoria->conta())
    throw ErroDaMemoriaProjeto(t("A proposta pertence a outro projeto ou conta."));
  const std::string guia = "AGENTS.md";
  auto ler = memoria->_ler(guia);
  const std::optional<std::string> atual = co_await std::move(ler);
  if (MemoriaProjeto::hashDoTexto(atual) != proposta.hashAnterior())
    throw ErroDaMemoriaProjeto(t("A memória mudou. Revise uma nova proposta."));
  const std::vector<std::string> ponteiros = {"CLAUDE.md", "GEMINI.md"};
  for (const auto& ponteiro : ponteiros) {
    auto guardar = memoria->_guardar(ponteiro);
    co_await std::move(guardar);
  }
  auto backup = memoria->_backup(guia, atual);
  co_await std::move(backup);
  auto gravar = memoria->_gravar(guia, proposta.texto(), atual);
  co_await std::move(gravar);
  // Other coding tools find the guide through these; a file of the person's
  // own stays as it is.
  for (const auto& ponteiro : ponteiros) {
    auto lerPonteiro = memoria->_ler(ponteiro);
    const std::optional<std::string> existente = co_await std::move(lerPonteiro);
    if (existente) continue;
    const std::optional<std::string> nenhum;
    auto criar = memoria->_gravar(ponteiro, kPropostaPonteiro, nenhum);
    co_await std::move(criar);
  }
}

} // namespace

PropostaMemoriaProjeto::PropostaMemoriaProjeto(const std::optional<std::string>& anterior, std::string conta,
                                               std::string texto, std::string projeto)
    : texto_(std::move(texto)), projeto_(std::move(projeto)), conta_(std::move(conta)),
      hashAnterior_(MemoriaProjeto::hashDoTexto(anterior)), diff_(_diff(anterior, texto_)) {}

std::string PropostaMemoriaProjeto::_diff(const std::optional<std::string>& anterior, const std::string& novo) {
  const std::string antigo = anterior.value_or(std::string());
  if (antigo == novo) return {};
  const std::string cr = propostaMarcador("zerezi_cr_linha", antigo, novo);
  const std::string fim = propostaMarcador("zerezi_eof_linha", antigo, novo);
  const auto diff = DiffProfissional::criar(propostaPreparar(antigo, cr, fim), propostaPreparar(novo, cr, fim));
  std::string r = anterior ? "--- a/AGENTS.md" : "--- /dev/null";
  r += "\n+++ b/AGENTS.md\n";
  for (const auto& hunk : diff.hunks) {
    std::optional<int> inicioAntes, inicioDepois;
    int antes = 0, depois = 0;
    for (const auto& linha : hunk.linhas) {
      if (linha.numeroAntes) {
        if (!inicioAntes) inicioAntes = linha.numeroAntes;
        ++antes;
      }
      if (linha.numeroDepois) {
        if (!inicioDepois) inicioDepois = linha.numeroDepois;
        ++depois;
      }
    }
    r += "@@ -" + std::to_string(inicioAntes.value_or(hunk.inicioAntes)) + "," + std::to_string(antes) + " +" +
         std::to_string(inicioDepois.value_or(hunk.inicioDepois)) + "," + std::to_string(depois) + " @@\n";
    for (const auto& linha : hunk.linhas) {
      char prefixo = ' ';
      if (linha.tipo == TipoLinhaDoDiff::adicionada || linha.tipo == TipoLinhaDoDiff::movidaPara) prefixo = '+';
      if (linha.tipo == TipoLinhaDoDiff::removida || linha.tipo == TipoLinhaDoDiff::movidaDe) prefixo = '-';
      std::string texto = linha.texto;
      const bool semFinal = texto.ends_with(fim);
      if (semFinal) texto.resize(texto.size() - fim.size());
      r += prefixo;
      r += propostaTrocar(texto, cr, "\r");
      r += "\n";
      if (semFinal) r += "\\ No newline at end of file\n";
    }
  }
  return r;
}

base::Tarefa<PropostaMemoriaProjeto> MemoriaProjeto::proporAtualizacao(std::string texto) {
  _validar();
  if (texto.find(kInicioDaMemoria) != std::string::npos || texto.find(kFimDaMemoria) != std::string::npos)
    throw ErroDeFormatoDaMemoria(t("Não inclua os delimitadores na proposta."));
  const std::string guia = "AGENTS.md";
  auto ler = _ler(guia);
  const std::optional<std::string> atual = co_await std::move(ler);
  const std::int64_t agora = agoraDaMemoria();
  const std::string base = atual.value_or("# Memória do projeto\n");
  const std::size_t tamanhoInicio = std::strlen(kInicioDaMemoria);
  const std::size_t tamanhoFim = std::strlen(kFimDaMemoria);
  const auto inicio = base.find(kInicioDaMemoria);
  const auto fim = base.find(kFimDaMemoria);
  const bool falta = inicio == std::string::npos || fim == std::string::npos;

  std::string corpo = falta || inicio >= fim ? _modelo(dataLocalDaMemoria(agora))
                                             : propostaCorpoSemCarimbo(base.substr(inicio + tamanhoInicio,
                                                                                   fim - inicio - tamanhoInicio));
  const std::string adicao = base::aparar(texto);
  if (!adicao.empty()) corpo += "\n\n" + adicao;
  const std::string bloco = std::string(kInicioDaMemoria) + "\n<!-- zerezi:atualizado:" +
                            instanteLocalDaMemoria(agora) + " -->\n" + corpo + "\n" + kFimDaMemoria;

  std::string novo;
  if (inicio == std::string::npos && fim == std::string::npos) {
    novo = base + (base.ends_with("\n") ? "\n" : "\n\n") + bloco + "\n";
  } else {
    const bool duplicado = !falta && (base.find(kInicioDaMemoria, inicio + tamanhoInicio) != std::string::npos ||
                                      base.find(kFimDaMemoria, fim + tamanhoFim) != std::string::npos);
    if (falta || fim < inicio || duplicado)
      throw ErroDaMemoriaProjeto(t("Delimitadores da memória estão incompletos ou duplicados."));
    novo = base.substr(0, inicio) + bloco + base.substr(fim + tamanhoFim);
  }
  if (novo.size() > kLimite) throw ErroDaMemoriaProjeto(t("Documento de memória excede o limite."));
  _validar();
  co_return PropostaMemoriaProjeto(atual, conta_, std::move(novo), projeto_.identidadeNoCatalogo());
}

base::Tarefa<void> MemoriaProjeto::aplicar(PropostaMemoriaProjeto proposta) {
  _validar(true);
  std::function<base::Tarefa<void>()> acao = [this, proposta]() { return propostaAplicarNaFila(this, proposta); };
  auto fila = _serial(std::move(acao));
  co_await std::move(fila);
}

} // namespace zerezi
