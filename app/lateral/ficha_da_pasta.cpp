#include "app/lateral/ficha_da_pasta.hpp"

#include <algorithm>
#include <cstdio>
#include <ctime>

#include "base/texto.hpp"

namespace zerezi::lateral {

namespace {

std::tm local(std::int64_t ms) {
  const std::time_t s = static_cast<std::time_t>(ms / 1000);
  std::tm tm{};
  localtime_r(&s, &tm);
  return tm;
}

} // namespace

std::string tipoProjetoNaFicha(bool daquiMesmo, const std::optional<Projeto>& projeto) {
  if (!projeto) return "Pasta";
  if (projeto->onde == OndeMora::ssh) return "Projeto remoto (SSH)";
  if (projeto->onde == OndeMora::rede) return "Projeto compartilhado por outro aparelho";
  return daquiMesmo ? "Projeto neste aparelho" : "Projeto de outro aparelho";
}

std::string dataCurta(std::int64_t ms) {
  const std::tm tm = local(ms);
  char b[32];
  std::snprintf(b, sizeof b, "%02d/%02d/%d", tm.tm_mday, tm.tm_mon + 1, tm.tm_year + 1900);
  return b;
}

std::string dataHoraCurta(std::int64_t ms) {
  const std::tm tm = local(ms);
  char b[48];
  std::snprintf(b, sizeof b, "%02d/%02d/%d · %02d:%02d", tm.tm_mday, tm.tm_mon + 1, tm.tm_year + 1900, tm.tm_hour,
                tm.tm_min);
  return b;
}

std::string hostRotulo(const Projeto& p, const std::string& esteAparelho) {
  if (p.hospedadoNaNuvem()) return "Nuvem";
  if (!p.dono.empty() && p.dono != esteAparelho) return p.dono;
  return "Este aparelho";
}

ValoresDaFicha calcularFicha(const EntradaDaFicha& e) {
  ValoresDaFicha v;
  const auto& p = e.projeto;
  const bool ssh = p && p->onde == OndeMora::ssh;
  const bool rede = p && p->onde == OndeMora::rede;
  const bool nuvem = p && p->hospedadoNaNuvem();
  const bool outroAparelho = p && !ssh && !rede && !e.daqui;
  v.titulo = p ? p->nomeVisivel() : e.nome;
  v.tipo = tipoProjetoNaFicha(e.daqui, p);
  v.acento = ssh ? AcentoDaFicha::terciaria : rede ? AcentoDaFicha::secundaria : AcentoDaFicha::primaria;
  if (ssh) v.conectado = nuvem ? e.estadoDaNuvem == "ligada" : e.temTerminal && e.terminalConectado;
  if (!ssh) {
    v.status = rede ? "Compartilhado" : e.daqui ? "Neste aparelho" : "Outro aparelho";
    v.corDoStatus = e.daqui || rede ? CorDaFicha::verde : CorDaFicha::neutra;
  } else if (nuvem && !e.estadoDaNuvem) {
    v.status = "Estado indisponível";
    v.corDoStatus = CorDaFicha::neutra;
  } else {
    v.status = v.conectado ? "Conectado" : "Desconectado";
    v.corDoStatus = v.conectado ? CorDaFicha::verde : CorDaFicha::erro;
  }

  std::optional<std::int64_t> antiga, ultima;
  const Conversation* maisRecente = nullptr;
  for (const auto& c : e.conversas) {
    if (c.projeto != e.nome) continue;
    if (!antiga || c.createdAt < *antiga) antiga = c.createdAt;
    if (!ultima || c.updatedAt > *ultima) ultima = c.updatedAt;
    if (!maisRecente || c.updatedAt > maisRecente->updatedAt) maisRecente = &c;
  }
  if (e.aberta && e.aberta->projeto == e.nome) v.referencia = e.aberta->id();
  else if (maisRecente) v.referencia = maisRecente->id();

  auto linha = [&](const char* rotulo, const std::string& valor) { v.linhas.emplace_back(rotulo, valor); };
  linha("Conversas", std::to_string(e.quantidade));
  if (antiga) linha("Mais antiga", dataCurta(*antiga));
  if (ultima) linha("Última atividade", dataHoraCurta(*ultima));
  if (ssh && e.ultimaConexao) linha("Última conexão", dataHoraCurta(*e.ultimaConexao));
  if (outroAparelho) {
    std::string dono = base::aparar(p->dono);
    if (dono.empty()) dono = !caminhoCompativelComPlataforma(p->caminho) ? "Computador Windows" : "Outro aparelho";
    linha("Aparelho", dono);
  }
  if (p && !p->caminho.empty()) linha(outroAparelho ? "Pasta no aparelho" : "Pasta", p->caminho);
  if (ssh) {
    linha("Servidor", p->usuario + "@" + p->host);
    linha("Hospedado por", hostRotulo(*p, e.esteAparelho));
  }
  if (!v.referencia.empty()) {
    const auto n = std::count(e.conversasDasTarefas.begin(), e.conversasDasTarefas.end(), v.referencia);
    if (n > 0) linha("Tarefas", std::to_string(n));
  }
  return v;
}

} // namespace zerezi::lateral
