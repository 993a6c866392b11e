// The defaults of the doors the file operations go through: the
// permission gate, and an excerpt finder that only evens out line breaks.
#include "base/cancelamento.hpp"
#include "core/permissoes/contexto_de_edicao.hpp"
#include "core/permissoes/exigencia_de_permissao.hpp"
#include "core/projetos/arquivos_do_projeto.hpp"
#include "data/preferencias/store.hpp"
#include "textos/idioma.hpp"

namespace zerezi {

namespace {

PortaoDeArquivos::Ajuste ajusteDosArquivos() {
  const auto fotografia = Permissoes::instance().fotografia();
  const auto it = fotografia.find(idDe(Capacidade::arquivos));
  const std::string nome = it == fotografia.end() ? nomeDe(permissaoPadrao(Capacidade::arquivos)) : it->second;
  if (nome == "negar") return PortaoDeArquivos::Ajuste::negar;
  if (nome == "permitir") return PortaoDeArquivos::Ajuste::permitir;
  return PortaoDeArquivos::Ajuste::perguntar;
}

std::vector<std::string> linhasDoTexto(const std::string& texto) {
  std::vector<std::string> linhas;
  std::string atual;
  for (char c : texto) {
    atual.push_back(c);
    if (c == '\n') {
      linhas.push_back(std::move(atual));
      atual.clear();
    }
  }
  if (!atual.empty()) linhas.push_back(std::move(atual));
  return linhas;
}

// The changed middle of two texts, lines marked "-" and "+".
std::string resumoSimples(const std::string& antes, const std::string& depois) {
  const auto a = linhasDoTexto(antes);
  const auto d = linhasDoTexto(depois);
  std::size_t ini = 0;
  while (ini < a.size() && ini < d.size() && a[ini] == d[ini]) ++ini;
  std::size_t fa = a.size(), fd = d.size();
  while (fa > ini && fd > ini && a[fa - 1] == d[fd - 1]) {
    --fa;
    --fd;
  }
  std::string r = "@@ -" + std::to_string(ini + 1) + "," + std::to_string(fa - ini) + " +" + std::to_string(ini + 1) +
                  "," + std::to_string(fd - ini) + " @@\n";
  auto linha = [&r](char marca, const std::string& l) {
    r.push_back(marca);
    r += l;
    if (l.empty() || l.back() != '\n') r.push_back('\n');
  };
  for (std::size_t i = ini; i < fa; ++i) linha('-', a[i]);
  for (std::size_t i = ini; i < fd; ++i) linha('+', d[i]);
  return r;
}

// CR LF and CR read as LF, with a map back to the original offsets.
std::string soLf(const std::string& texto, std::vector<std::size_t>* origem) {
  std::string r;
  for (std::size_t i = 0; i < texto.size(); ++i) {
    if (origem) origem->push_back(i);
    if (texto[i] == '\r') {
      r.push_back('\n');
      if (i + 1 < texto.size() && texto[i + 1] == '\n') ++i;
    } else {
      r.push_back(texto[i]);
    }
  }
  if (origem) origem->push_back(texto.size());
  return r;
}

std::string quebraDoTexto(const std::string& texto) {
  const auto crlf = texto.find("\r\n");
  if (crlf != std::string::npos) return "\r\n";
  if (texto.find('\r') != std::string::npos) return "\r";
  return "\n";
}

} // namespace

PortaoDeArquivos PortaoDeArquivos::padrao() {
  PortaoDeArquivos p;
  p.exigir = [](std::string caminho) { return Permissoes::instance().exigir(Capacidade::arquivos, std::move(caminho)); };
  p.ajuste = ajusteDosArquivos;
  p.dentroDaCerca = [](const std::string& c) { return Permissoes::instance().dentroDaCerca(c); };
  p.naCercaDaDazudir = [] { return Permissoes::naCercaDaDazudir(); };
  p.pastasDaCercaDaDazudir = [] { return Permissoes::pastasDaCercaDaDazudir(); };
  p.escritaAutorizada = [](const std::string& c, const std::optional<std::string>& identidade) {
    return Permissoes::instance().escritaDeArquivosAutorizada(c, identidade.value_or(""));
  };
  p.validarEscopoDeEscrita = [] { Permissoes::instance().validarEscopoDeEscrita(); };
  p.validarAlvoNoEscopo = [](const std::string& c, const std::optional<std::string>& identidade) {
    Permissoes::instance().validarAlvoNoEscopoDeEscrita(c, identidade.value_or(""));
  };
  p.aprovarEdicao = [](std::string caminho, std::string resumo) -> base::Tarefa<void> {
    if (ajusteDosArquivos() == Ajuste::negar) throw SemPermissao(Capacidade::arquivos, caminho);
    auto aprovar = Permissoes::instance().aprovarEdicao(caminho, std::move(resumo));
    co_await std::move(aprovar);
  };
  p.anotar = [](std::string caminho, std::string acao) -> base::Tarefa<void> {
    auto anotar = Permissoes::instance().anotar(Capacidade::arquivos, std::move(caminho), std::move(acao));
    co_await std::move(anotar);
  };
  p.conferirEdicao = [] {
    if (ContextoDeEdicao::cancelamento().cancelado()) throw base::TarefaCancelada();
  };
  p.resumirDiferenca = resumoSimples;
  return p;
}

TrechoDeEdicao TrechoDeEdicao::padrao() {
  TrechoDeEdicao e;
  e.localizar = [](const std::string& texto, const std::string& antigo, const std::string& novo) {
    std::string procurado = antigo;
    if (procurado.rfind("\xEF\xBB\xBF", 0) == 0) procurado.erase(0, 3);
    if (procurado.empty()) throw ErroDeFormato(t("O trecho a trocar não pode ser vazio."));
    std::vector<std::size_t> origem;
    const auto plano = soLf(texto, &origem);
    const auto agulha = soLf(procurado, nullptr);
    LocalDoTrecho local;
    for (auto pos = plano.find(agulha); pos != std::string::npos; pos = plano.find(agulha, pos + agulha.size()))
      local.ocorrencias.emplace_back(origem[pos], origem[pos + agulha.size()]);
    // The replacement takes the file's line breaks.
    const auto quebra = quebraDoTexto(texto);
    for (char c : soLf(novo, nullptr)) {
      if (c == '\n') {
        local.substituto += quebra;
      } else {
        local.substituto.push_back(c);
      }
    }
    local.dica = t("As quebras de linha já foram comparadas como equivalentes. Confira o conteúdo, os espaços e a indentação, sem o número de linha.");
    return local;
  };
  e.aplicar = [](const std::string& texto, const LocalDoTrecho& local, bool todas) {
    std::string r = texto;
    if (local.ocorrencias.empty()) return r;
    if (!todas) {
      const auto [ini, fim] = local.ocorrencias.front();
      return r.replace(ini, fim - ini, local.substituto);
    }
    for (auto it = local.ocorrencias.rbegin(); it != local.ocorrencias.rend(); ++it)
      r.replace(it->first, it->second - it->first, local.substituto);
    return r;
  };
  return e;
}

} // namespace zerezi
