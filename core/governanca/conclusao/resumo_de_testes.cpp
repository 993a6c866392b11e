#include "core/governanca/conclusao/resumo_de_testes.hpp"

#include <algorithm>
#include <map>
#include <set>
#include <utility>

#include "base/regex.hpp"
#include "core/terminal/recorte_para_o_modelo.hpp"

namespace zerezi::resumo_de_testes {

namespace {

// Views into the cleaned text, which outlives them.
using Linhas = std::vector<std::string_view>;

// Saturates instead of overflowing: a count nobody can read is still large.
std::int64_t inteiroDoResumo(std::string_view digitos) {
  std::int64_t n = 0;
  for (char c : digitos) {
    if (c < '0' || c > '9') break;
    if (n > (INT64_MAX - 9) / 10) return INT64_MAX;
    n = n * 10 + (c - '0');
  }
  return n;
}

std::int64_t grupoInteiro(const base::Correspondencia& m, std::size_t g) {
  const auto& t = m.grupo(g);
  return t ? inteiroDoResumo(t->texto) : 0;
}

std::string grupoTexto(const base::Correspondencia& m, std::size_t g) {
  const auto& t = m.grupo(g);
  return t ? t->texto : std::string();
}

bool espacoDoResumo(char c) { return c == ' ' || c == '\t' || c == '\v' || c == '\f'; }

std::string apararDoResumo(std::string_view s) {
  std::size_t a = 0, b = s.size();
  while (a < b && espacoDoResumo(s[a])) ++a;
  while (b > a && espacoDoResumo(s[b - 1])) --b;
  return std::string(s.substr(a, b - a));
}

// Terminal control sequences ("ESC [ params intermediates final") removed,
// split at any line break, trailing blanks dropped. The lines view `limpo`,
// or the output itself when it holds no escape.
Linhas linhasDoResumo(std::string_view saida, std::string& limpo) {
  std::string_view texto = saida;
  if (saida.find('\x1B') != std::string_view::npos) {
    limpo.reserve(saida.size());
    for (std::size_t i = 0; i < saida.size(); ++i) {
      if (saida[i] == '\x1B' && i + 1 < saida.size() && saida[i + 1] == '[') {
        std::size_t j = i + 2;
        while (j < saida.size() && saida[j] >= 0x30 && saida[j] <= 0x3F) ++j;
        while (j < saida.size() && saida[j] >= 0x20 && saida[j] <= 0x2F) ++j;
        if (j < saida.size() && saida[j] >= 0x40 && saida[j] <= 0x7E) {
          i = j;
          continue;
        }
      }
      limpo += saida[i];
    }
    texto = limpo;
  }
  Linhas linhas;
  std::size_t inicio = 0;
  auto fechar = [&](std::size_t fim) {
    std::size_t b = fim;
    while (b > inicio && espacoDoResumo(texto[b - 1])) --b;
    linhas.push_back(texto.substr(inicio, b - inicio));
  };
  for (std::size_t i = 0; i < texto.size(); ++i) {
    if (texto[i] == '\n' || texto[i] == '\r') {
      fechar(i);
      if (texto[i] == '\r' && i + 1 < texto.size() && texto[i + 1] == '\n') ++i;
      inicio = i + 1;
    }
  }
  fechar(texto.size());
  return linhas;
}

// The integer of the first "(\d+) <palavra>" in the text.
std::optional<std::int64_t> numeroDoResumo(std::string_view texto, const base::Regex& padrao) {
  const auto m = padrao.buscar(texto);
  if (!m) return std::nullopt;
  return grupoInteiro(*m, 1);
}

// The words the recognizers read numbers before, each compiled once.
std::optional<std::int64_t> numeroDaPalavra(std::string_view texto, std::string_view palavra) {
  static const std::pair<std::string_view, base::Regex> kPalavras[] = {
      {"passed", base::Regex(R"((\d+) passed)")},   {"failed", base::Regex(R"((\d+) failed)")},
      {"errors?", base::Regex(R"((\d+) errors?)")}, {"skipped", base::Regex(R"((\d+) skipped)")},
      {"todo", base::Regex(R"((\d+) todo)")},
  };
  for (const auto& [p, r] : kPalavras)
    if (p == palavra) return numeroDoResumo(texto, r);
  return numeroDoResumo(texto, base::Regex("(\\d+) " + std::string(palavra)));
}

void semRepetirDoResumo(std::vector<std::string>& v) {
  std::set<std::string> vistos;
  std::vector<std::string> r;
  for (auto& s : v)
    if (vistos.insert(s).second) r.push_back(std::move(s));
  v = std::move(r);
}

std::string comLocal(const std::string& nome, const std::string& local) {
  return local.empty() ? nome : nome + " (" + local + ")";
}

std::optional<ResumoDeTestes> doCargo(const Linhas& linhas) {
  static const base::Regex kResultado(R"(^test result: (?:ok|FAILED)\. (\d+) passed; (\d+) failed; (\d+) ignored;)");
  static const base::Regex kFalha(R"(^test (\S+) \.\.\. FAILED$)");
  // Recent toolchains print the thread's id after its name.
  static const base::Regex kPanico(R"(^thread '([^']+)'(?: \(\d+\))? panicked at (?:'.*', )?(\S+?\.rs):(\d+):\d+)");
  std::int64_t passaram = 0, falharam = 0, pulados = 0;
  bool visto = false;
  std::vector<std::string> nomes;
  std::map<std::string, std::string> locais;
  for (const auto& l : linhas) {
    if (l.starts_with("test ")) {
      if (auto m = kResultado.buscar(l)) {
        passaram += grupoInteiro(*m, 1);
        falharam += grupoInteiro(*m, 2);
        pulados += grupoInteiro(*m, 3);
        visto = true;
      } else if (auto f = kFalha.buscar(l)) {
        nomes.push_back(grupoTexto(*f, 1));
        visto = true;
      }
    } else if (l.starts_with("thread '")) {
      if (auto p = kPanico.buscar(l)) locais[grupoTexto(*p, 1)] = grupoTexto(*p, 2) + ":" + grupoTexto(*p, 3);
    }
  }
  if (!visto) return std::nullopt;
  semRepetirDoResumo(nomes);
  if (falharam == 0) falharam = static_cast<std::int64_t>(nomes.size());
  ResumoDeTestes r{"cargo test", passaram, falharam, pulados, {}};
  for (const auto& n : nomes) {
    auto it = locais.find(n);
    r.falhas.push_back(comLocal(n, it == locais.end() ? std::string() : it->second));
  }
  return r;
}

std::optional<ResumoDeTestes> doGoTest(const Linhas& linhas) {
  static const base::Regex kLocal(R"(^\s+(\S+_test\.go):(\d+): )");
  static const base::Regex kFalha(R"(^\s*--- FAIL: (\S+) \()");
  static const base::Regex kPassou(R"(^\s*--- PASS: )");
  static const base::Regex kPulou(R"(^\s*--- SKIP: )");
  static const base::Regex kPacote(R"(^(ok|FAIL)\s+(\S+)\s+(?:[\d.]+s|\(cached\)|\[))");
  std::string local;
  std::int64_t passaram = 0, pulados = 0, linhasDeFalha = 0;
  bool visto = false;
  std::vector<std::string> falhas, pacotes;
  for (std::size_t i = 0; i < linhas.size(); ++i) {
    const auto& l = linhas[i];
    if (l.starts_with("=== RUN")) {
      local.clear();
      continue;
    }
    // Cheap looks first: most lines of a long output are none of these.
    const bool talvezLocal = l.find("_test.go:") != std::string_view::npos;
    const bool talvezVeredito = l.find("--- ") != std::string_view::npos;
    if (talvezLocal) {
      if (auto m = kLocal.buscar(l)) {
        local = grupoTexto(*m, 1) + ":" + grupoTexto(*m, 2);
        continue;
      }
    }
    if (auto f = talvezVeredito ? kFalha.buscar(l) : std::nullopt) {
      visto = true;
      ++linhasDeFalha;
      if (i + 1 < linhas.size()) {
        if (auto m = kLocal.buscar(linhas[i + 1])) {
          local = grupoTexto(*m, 1) + ":" + grupoTexto(*m, 2);
          ++i;
        }
      }
      falhas.push_back(comLocal(grupoTexto(*f, 1), local));
      local.clear();
      continue;
    }
    if (talvezVeredito && kPassou.testar(l)) {
      visto = true;
      ++passaram;
      local.clear();
    } else if (talvezVeredito && kPulou.testar(l)) {
      visto = true;
      ++pulados;
    }
    if (l.starts_with("ok") || l.starts_with("FAIL")) {
      if (auto p = kPacote.buscar(l)) {
        visto = true;
        if (grupoTexto(*p, 1) == "FAIL") pacotes.push_back(grupoTexto(*p, 2));
      }
    }
  }
  if (!visto) return std::nullopt;
  ResumoDeTestes r{"go test", std::nullopt, linhasDeFalha, std::nullopt, std::move(falhas)};
  if (passaram > 0) r.passaram = passaram;
  if (pulados > 0) r.pulados = pulados;
  if (r.falhas.empty()) {
    for (const auto& p : pacotes) r.falhas.push_back("pacote " + p + " (sem teste nomeado)");
  }
  semRepetirDoResumo(r.falhas);
  return r;
}

std::optional<ResumoDeTestes> doPytest(const Linhas& linhas) {
  static const base::Regex kResumo(
      R"(^=+ (.*\d+ (?:passed|failed|skipped|errors?|deselected|xfailed|xpassed).*?) in [\d.]+s.*=+$)");
  static const base::Regex kFalha(R"(^(FAILED|ERROR) (\S+?)(?: - .*)?$)");
  static const base::Regex kSecao(R"(^_{3,} (?:ERROR at \w+ of )?(\S.*?) _{3,}$)");
  static const base::Regex kLocal(R"(^(\S+\.py):(\d+):(?:\s|$))");
  std::optional<std::string> resumo;
  std::vector<std::string> falhas;
  std::map<std::string, std::vector<std::pair<std::string, std::string>>> secoes;
  const std::string* secao = nullptr;
  for (const auto& l : linhas) {
    if (l.starts_with("=")) {
      if (auto m = kResumo.buscar(l)) resumo = grupoTexto(*m, 1);
    } else if (l.starts_with("FAILED ") || l.starts_with("ERROR ")) {
      if (auto m = kFalha.buscar(l)) falhas.push_back(grupoTexto(*m, 2));
    } else if (l.starts_with("___")) {
      if (auto m = kSecao.buscar(l)) secao = &secoes.try_emplace(grupoTexto(*m, 1)).first->first;
    } else if (secao && l.find(".py:") != std::string::npos) {
      if (auto m = kLocal.buscar(l)) secoes[*secao].emplace_back(grupoTexto(*m, 1), grupoTexto(*m, 2));
    }
  }
  if (!resumo && falhas.empty()) return std::nullopt;
  semRepetirDoResumo(falhas);
  ResumoDeTestes r{"pytest", std::nullopt, std::nullopt, std::nullopt, {}};
  for (const auto& id : falhas) {
    std::vector<std::string> partes;
    for (std::size_t de = 0;;) {
      const auto ate = id.find("::", de);
      partes.push_back(id.substr(de, ate == std::string::npos ? std::string::npos : ate - de));
      if (ate == std::string::npos) break;
      de = ate + 2;
    }
    std::string chave;
    for (std::size_t i = 1; i < partes.size(); ++i) chave += (i > 1 ? "." : "") + partes[i];
    auto it = secoes.find(chave);
    if (it == secoes.end()) it = secoes.find(chave.substr(0, chave.find('[')));
    std::string local;
    if (it != secoes.end() && !it->second.empty()) {
      const auto& lista = it->second;
      auto par = std::find_if(lista.begin(), lista.end(), [&](const auto& p) { return p.first == partes[0]; });
      if (par == lista.end()) par = lista.end() - 1;
      local = par->first + ":" + par->second;
    }
    r.falhas.push_back(comLocal(id, local));
  }
  if (resumo) {
    r.passaram = numeroDaPalavra(*resumo, "passed").value_or(0);
    r.falharam = numeroDaPalavra(*resumo, "failed").value_or(0) + numeroDaPalavra(*resumo, "errors?").value_or(0);
    r.pulados = numeroDaPalavra(*resumo, "skipped");
  } else {
    r.falharam = static_cast<std::int64_t>(falhas.size());
  }
  return r;
}

std::optional<ResumoDeTestes> doPhpunit(const Linhas& linhas) {
  static const base::Regex kOk(R"(^OK \((\d+) tests?, \d+ assertions?\))");
  static const base::Regex kTotais(R"(^Tests: (\d+), Assertions: \d+(.*)$)");
  static const base::Regex kFalha(R"(^(\d+)\) ([\w\\]+::\w+)(.*)$)");
  static const base::Regex kLocal(R"(^((?:[A-Za-z]:)?\S+\.php):(\d+)$)");
  static const base::Regex kErros("Errors: (\\d+)"), kFalhas("Failures: (\\d+)"), kPulados("Skipped: (\\d+)"),
      kIncompletos("Incomplete: (\\d+)");
  bool visto = false;
  std::int64_t total = 0, falharam = 0, pulados = 0;
  std::vector<std::string> falhas;
  for (std::size_t i = 0; i < linhas.size(); ++i) {
    const auto& l = linhas[i];
    if (l.starts_with("OK (")) {
      if (auto m = kOk.buscar(l)) {
        visto = true;
        total = grupoInteiro(*m, 1);
        falharam = pulados = 0;
      }
    } else if (l.starts_with("Tests: ")) {
      if (auto m = kTotais.buscar(l)) {
        visto = true;
        total = grupoInteiro(*m, 1);
        const std::string resto = grupoTexto(*m, 2);
        falharam = numeroDoResumo(resto, kErros).value_or(0) + numeroDoResumo(resto, kFalhas).value_or(0);
        pulados = numeroDoResumo(resto, kPulados).value_or(0) + numeroDoResumo(resto, kIncompletos).value_or(0);
      }
    } else if (!l.empty() && l[0] >= '0' && l[0] <= '9') {
      auto m = kFalha.buscar(l);
      if (!m) continue;
      std::string local;
      for (std::size_t j = i + 1; j < linhas.size() && j < i + 80; ++j) {
        if (kFalha.testar(linhas[j])) break;
        auto p = kLocal.buscar(linhas[j]);
        if (p && grupoTexto(*p, 1).find("/vendor/") == std::string::npos) {
          local = grupoTexto(*p, 1) + ":" + grupoTexto(*p, 2);
          break;
        }
      }
      falhas.push_back(comLocal(grupoTexto(*m, 2), local));
    }
  }
  if (!visto) return std::nullopt;
  semRepetirDoResumo(falhas);
  return ResumoDeTestes{"phpunit", std::clamp<std::int64_t>(total - falharam - pulados, 0, total), falharam, pulados,
                        std::move(falhas)};
}

std::optional<ResumoDeTestes> doJestOuVitest(const Linhas& linhas) {
  static const base::Regex kJest(R"(^\s*Tests:\s+(.*\d+ total.*)$)");
  static const base::Regex kVitest(R"(^\s*Tests\s{2,}(.*\(\d+\).*)$)");
  static const base::Regex kRiscado(R"(^\s*[✕×] (.+?)(?: \(\d+(?:\.\d+)? ?m?s\))?$)");
  static const base::Regex kCabecalho(R"(^\s*● (.+)$)");
  static const base::Regex kFalhaVitest(R"(^\s*FAIL\s+(\S+ > .+?)(?:\s+\[.*\])?$)");
  static const base::Regex kLocal(R"((?:\(|❯ |^\s*at )((?:[A-Za-z]:)?[^\s()]+\.(?:[cm]?[jt]sx?)):(\d+):\d+)");
  std::optional<std::string> totais;
  std::string rotulo = "jest";
  std::vector<std::string> riscados, falhas;
  bool houveCabecalho = false;
  auto cabecalho = [&](std::string_view l) -> std::optional<std::string> {
    if (l.find("●") != std::string::npos) {
      if (auto m = kCabecalho.buscar(l)) return grupoTexto(*m, 1);
    }
    if (l.find("FAIL") != std::string::npos) {
      if (auto m = kFalhaVitest.buscar(l)) return grupoTexto(*m, 1);
    }
    return std::nullopt;
  };
  for (std::size_t i = 0; i < linhas.size(); ++i) {
    const auto& l = linhas[i];
    if (l.find("Tests") != std::string::npos) {
      if (auto m = kJest.buscar(l)) {
        totais = grupoTexto(*m, 1);
        rotulo = "jest";
      } else if (auto v = kVitest.buscar(l)) {
        totais = grupoTexto(*v, 1);
        rotulo = "vitest";
      }
    }
    if (l.find("✕") != std::string::npos || l.find("×") != std::string::npos) {
      if (auto m = kRiscado.buscar(l)) riscados.push_back(grupoTexto(*m, 1));
    }
    auto nome = cabecalho(l);
    if (!nome) continue;
    const std::string aparado = apararDoResumo(*nome);
    if (aparado == "Console") continue;
    houveCabecalho = true;
    std::string local;
    if (!(aparado.starts_with("Test suite failed to run") && aparado.find("›") == std::string::npos)) {
      for (std::size_t j = i + 1; j < linhas.size() && j < i + 60 && local.empty(); ++j) {
        if (cabecalho(linhas[j])) break;
        for (const auto& m : kLocal.todas(linhas[j])) {
          const std::string caminho = grupoTexto(m, 1);
          if (caminho.find("node_modules") != std::string::npos) continue;
          local = caminho + ":" + grupoTexto(m, 2);
          break;
        }
      }
    }
    falhas.push_back(comLocal(aparado, local));
  }
  if (!totais && riscados.empty()) return std::nullopt;
  ResumoDeTestes r{rotulo, std::nullopt, std::nullopt, std::nullopt, {}};
  r.falhas = houveCabecalho ? std::move(falhas) : riscados;
  semRepetirDoResumo(r.falhas);
  if (totais) {
    std::replace(totais->begin(), totais->end(), '|', ',');
    r.passaram = numeroDaPalavra(*totais, "passed").value_or(0);
    r.falharam = numeroDaPalavra(*totais, "failed").value_or(0);
    r.pulados = numeroDaPalavra(*totais, "skipped").value_or(0) + numeroDaPalavra(*totais, "todo").value_or(0);
  } else {
    r.falharam = static_cast<std::int64_t>(riscados.size());
  }
  return r;
}

// The compact progress reporter: "00:03 +5 ~1 -2: description".
std::optional<ResumoDeTestes> doProgressoCompacto(const Linhas& linhas) {
  static const base::Regex kProgresso(R"(^\d+:\d+ \+(\d+)(?: ~(\d+))?(?: -(\d+))?: (.*)$)");
  static const base::Regex kLocal(R"(^\s*(\S+_test\.dart) (\d+):\d+\s|\((?:file://)?(\S+_test\.dart):(\d+):\d+\))");
  std::optional<base::Correspondencia> ultima;
  std::vector<std::string> falhas;
  for (std::size_t i = 0; i < linhas.size(); ++i) {
    if (linhas[i].empty() || linhas[i][0] < '0' || linhas[i][0] > '9') continue;
    auto m = kProgresso.buscar(linhas[i]);
    if (!m) continue;
    const std::string descricao = grupoTexto(*m, 4);
    ultima = std::move(m);
    if (!descricao.ends_with(" [E]")) continue;
    std::string local;
    for (std::size_t j = i + 1; j < linhas.size(); ++j) {
      if (kProgresso.testar(linhas[j])) break;
      if (linhas[j].find("_test.dart") == std::string::npos) continue;
      if (auto p = kLocal.buscar(std::string(linhas[j]) + " ")) {
        local = p->grupo(1) ? grupoTexto(*p, 1) + ":" + grupoTexto(*p, 2) : grupoTexto(*p, 3) + ":" + grupoTexto(*p, 4);
        break;
      }
    }
    falhas.push_back(comLocal(apararDoResumo(std::string_view(descricao).substr(0, descricao.size() - 4)), local));
  }
  if (!ultima) return std::nullopt;
  semRepetirDoResumo(falhas);
  return ResumoDeTestes{"flutter/dart test", grupoInteiro(*ultima, 1), grupoInteiro(*ultima, 3),
                        grupoInteiro(*ultima, 2), std::move(falhas)};
}

std::string semRaiz(std::string texto, const std::string& raiz) {
  if (raiz.empty()) return texto;
  std::string prefixo = raiz;
  if (!raiz.ends_with('/') && !raiz.ends_with('\\')) prefixo += raiz.find('\\') != std::string::npos ? '\\' : '/';
  std::string r;
  for (std::size_t de = 0;;) {
    const auto em = texto.find(prefixo, de);
    if (em == std::string::npos) {
      r.append(texto, de);
      break;
    }
    r.append(texto, de, em - de);
    de = em + prefixo.size();
  }
  return r;
}

} // namespace

std::string ResumoDeTestes::bloco(const std::optional<std::string>& comando) const {
  std::string r = "[Resumo dos testes — " + executor;
  if (comando) r += ": " + *comando;
  r += "] ";
  std::string contagens;
  auto parte = [&](const std::optional<std::int64_t>& n, const char* palavra) {
    if (!n) return;
    if (!contagens.empty()) contagens += ", ";
    contagens += std::to_string(*n) + " " + palavra;
  };
  parte(passaram, "passaram");
  parte(falharam, "falharam");
  parte(pulados, "pulados");
  r += contagens.empty() ? "totais não informados" : contagens;
  if (!falhas.empty()) {
    r += "\nFalhas:";
    const std::size_t mostradas = std::min<std::size_t>(falhas.size(), 30);
    for (std::size_t i = 0; i < mostradas; ++i) r += "\n- " + falhas[i];
    if (falhas.size() > mostradas) r += "\n- … mais " + std::to_string(falhas.size() - mostradas);
  }
  return r;
}

std::optional<ResumoDeTestes> resumirSaidaDeTestes(std::string_view saida) {
  std::string limpo;
  const Linhas linhas = linhasDoResumo(saida, limpo);
  for (auto reconhecer : {doCargo, doGoTest, doPytest, doPhpunit, doJestOuVitest, doProgressoCompacto}) {
    if (auto r = reconhecer(linhas)) return r;
  }
  return std::nullopt;
}

std::string saidaComResumoDeTestes(const std::vector<std::string>& saidas, const std::string& raiz) {
  std::string completa;
  for (const auto& s : saidas) {
    if (!completa.empty()) completa += "\n\n";
    completa += recorteParaOModelo(s, 16000, 2000);
  }
  std::string blocos;
  for (const auto& s : saidas) {
    const auto resumo = resumirSaidaDeTestes(s);
    if (!resumo) continue;
    std::optional<std::string> comando;
    const std::string primeira = s.substr(0, s.find_first_of("\r\n"));
    if (saidas.size() >= 2 && primeira.starts_with("$ ")) comando = primeira.substr(2);
    if (!blocos.empty()) blocos += "\n\n";
    blocos += semRaiz(resumo->bloco(comando), raiz);
  }
  if (blocos.empty()) return completa;
  return blocos + "\n\n--- Saída completa ---\n" + completa;
}

} // namespace zerezi::resumo_de_testes
