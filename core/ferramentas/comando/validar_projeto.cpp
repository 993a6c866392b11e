#include "core/ferramentas/comando/validar_projeto.hpp"

#include <glib.h>

#include <algorithm>
#include <optional>
#include <stdexcept>

#include <nlohmann/json.hpp>

#include "base/regex.hpp"
#include "base/texto.hpp"
#include "core/ferramentas/executor/catalogo_de_ferramentas.hpp"
#include "core/ferramentas/executor/ferramentas.hpp"
#include "core/ferramentas/executor/rotulos_de_ferramenta.hpp"
#include "core/governanca/conclusao/resumo_de_testes.hpp"
#include "core/inteligencia/inteligencia_projeto.hpp"
#include "core/inteligencia/mapa_do_projeto.hpp"
#include "core/permissoes/edicao_encerrada.hpp"
#include "core/terminal/terminal.hpp"
#include "textos/idioma.hpp"

namespace zerezi {
namespace {

int validarPrioridade(const std::string& comando) {
  const std::string c = base::minusculasAscii(comando);
  const auto tem = [&](const char* trecho) { return c.find(trecho) != std::string::npos; };
  // " check" keeps its space: "cargo check" is analysis, "npm run precheck" is not.
  if (tem("analyze") || tem("lint") || tem("typecheck") || tem(" check")) return 0;
  if (tem("test")) return 1;
  if (tem("build") || tem("compile")) return 2;
  return 3;
}

void validarJuntar(std::vector<std::string>& lista, std::string comando) {
  if (std::find(lista.begin(), lista.end(), comando) == lista.end()) lista.push_back(std::move(comando));
}

// A manifest's text for the AI, or none when it is absent, refused or unreadable.
base::Tarefa<std::optional<std::string>> validarLerMarcador(std::string nome, Projeto projeto) {
  std::optional<std::string> texto;
  try {
    auto existe = Projetos::instance().existe(nome, projeto, {.porIA = true});
    const bool ha = co_await std::move(existe);
    if (ha) {
      auto ler = Projetos::instance().lerBytes(nome, projeto, {.porIA = true});
      const std::vector<std::uint8_t> bytes = co_await std::move(ler);
      texto = base::utf8Leniente(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
    }
  } catch (const EdicaoEncerrada&) {
    throw;
  } catch (const base::TarefaCancelada&) {
    throw;
  } catch (const std::exception&) {
    texto.reset();
  }
  co_return texto;
}

base::Tarefa<std::vector<std::string>> validarDosMarcadores(Projeto projeto) {
  std::vector<std::string> comandos;
  auto ler = [&](const char* nome) { return validarLerMarcador(nome, projeto); };

  auto tPubspec = ler("pubspec.yaml");
  if (const auto pubspec = co_await std::move(tPubspec)) {
    static const base::Regex kFlutter("^\\s*flutter:\\s*$", {.multilinha = true});
    const bool flutter = kFlutter.testar(*pubspec);
    validarJuntar(comandos, flutter ? "flutter analyze" : "dart analyze");
    validarJuntar(comandos, flutter ? "flutter test" : "dart test");
  }
  auto tPacote = ler("package.json");
  if (const auto pacote = co_await std::move(tPacote)) {
    const auto json = nlohmann::json::parse(*pacote, nullptr, false);
    if (json.is_object()) {
      const auto scripts = json.find("scripts");
      if (scripts != json.end() && scripts->is_object()) {
        for (const char* nome : {"lint", "typecheck", "test", "build"})
          if (scripts->contains(nome)) validarJuntar(comandos, std::string("npm run ") + nome);
      }
    }
  }
  auto tPyproject = ler("pyproject.toml");
  bool python = (co_await std::move(tPyproject)).has_value();
  if (!python) {
    auto tRequisitos = ler("requirements.txt");
    python = (co_await std::move(tRequisitos)).has_value();
  }
  if (python) validarJuntar(comandos, "python -m pytest");
  auto tCargo = ler("Cargo.toml");
  if (co_await std::move(tCargo)) {
    validarJuntar(comandos, "cargo check");
    validarJuntar(comandos, "cargo test");
  }
  const std::pair<const char*, const char*> simples[] = {
      {"go.mod", "go test ./..."}, {"composer.json", "composer test"}, {"pom.xml", "mvn test"}};
  for (const auto& [marcador, comando] : simples) {
    auto t = ler(marcador);
    if (co_await std::move(t)) validarJuntar(comandos, comando);
  }
  auto tGradle = ler("build.gradle");
  bool gradle = (co_await std::move(tGradle)).has_value();
  if (!gradle) {
    auto tKts = ler("build.gradle.kts");
    gradle = (co_await std::move(tKts)).has_value();
  }
  if (gradle) validarJuntar(comandos, "./gradlew test");
  co_return comandos;
}

RespostaFerramenta validarResposta(bool ok, std::string rotulo, std::string saida, std::string detalhe) {
  RespostaFerramenta r;
  r.nome = "validar_projeto";
  r.ok = ok;
  r.rotulo = std::move(rotulo);
  r.texto = std::move(saida);
  r.detalhe = std::move(detalhe);
  return r;
}

base::Tarefa<RespostaFerramenta> validarAtender(PedidoFerramenta pedido, ChamadaDeFerramenta chamada) {
  const auto args = pedido.argumentos.json();
  const std::optional<Projeto> projeto = Projetos::instance().resolverProjeto(chamada.projeto);
  if (!projeto) throw std::invalid_argument("Abra um projeto antes de validar.");
  if (projeto->naRede())
    throw std::invalid_argument("A validação precisa rodar no Quelvo que compartilha esta pasta. Conecte o executor "
                                "daquele aparelho e tente novamente.");
  auto achar = ferramentas::_comandosDeValidacao(*projeto);
  std::vector<std::string> validadores = co_await std::move(achar);
  if (validadores.empty())
    co_return validarResposta(false, t("Nenhum validador encontrado"),
                              "O projeto não declara um teste, lint, análise ou build conhecido. Use "
                              "linguagem_diagnosticar ou rode explicitamente o comando recomendado pelo próprio "
                              "projeto.",
                              projeto->caminho);
  if (ferramentas::textoDoArgumento(args, "nivel") != "completo") validadores.resize(1);

  const std::string conversa = Ferramentas::_conversaDeExecucao(chamada.conversaId);
  std::vector<std::string> registros;
  for (const auto& validador : validadores) {
    if (chamada.conferir) chamada.conferir();
    // The terminal applies the command gate before anything is typed.
    auto rodar = Terminais::instance().de(conversa).rodar(validador, projeto->caminho, chamada.mensagemId);
    const std::optional<SaidaDoComando> saida = co_await std::move(rodar);
    if (chamada.validarFimDoComando) chamada.validarFimDoComando(saida);
    const std::string falhou = std::string(t("Falhou validação")) + ": " + validador;
    if (!saida)
      co_return validarResposta(false, falhou, "O terminal não abriu para executar " + validador + ".", validador);
    registros.push_back("$ " + validador + "\n" + saida->textoLimpo());
    if (!saida->deuCerto())
      co_return validarResposta(false, falhou, resumo_de_testes::saidaComResumoDeTestes(registros, projeto->caminho),
                                validador);
  }
  std::string rodados;
  for (const auto& v : validadores) rodados += (rodados.empty() ? "" : " && ") + v;
  co_return validarResposta(true, t("Projeto validado"),
                            resumo_de_testes::saidaComResumoDeTestes(registros, projeto->caminho), rodados);
}

} // namespace

namespace ferramentas {

std::vector<std::string> _ordenarValidadores(std::vector<std::string> validadores) {
  std::vector<std::string> unicos;
  for (auto& v : validadores) validarJuntar(unicos, std::move(v));
  std::stable_sort(unicos.begin(), unicos.end(), [](const std::string& a, const std::string& b) {
    const int pa = validarPrioridade(a), pb = validarPrioridade(b);
    return pa != pb ? pa < pb : a < b;
  });
  return unicos;
}

base::Tarefa<std::vector<std::string>> _comandosDeValidacao(Projeto projeto) {
  if (!projeto.remoto() && !projeto.naRede()) {
    std::vector<std::string> doIndice;
    try {
      auto mapear = InteligenciaProjeto::instance().mapear(projeto);
      const std::shared_ptr<const MapaDoProjeto> mapa = co_await std::move(mapear);
      if (mapa) doIndice = mapa->comandos;
    } catch (const EdicaoEncerrada&) {
      throw;
    } catch (const base::TarefaCancelada&) {
      throw;
    } catch (const std::exception& e) {
      // The manifests answer instead.
      g_debug("[validar_projeto] índice de %s: %s", projeto.caminho.c_str(), e.what());
    }
    if (!doIndice.empty()) co_return _ordenarValidadores(std::move(doIndice));
  }
  auto ler = validarDosMarcadores(std::move(projeto));
  std::vector<std::string> comandos = co_await std::move(ler);
  co_return _ordenarValidadores(std::move(comandos));
}

} // namespace ferramentas

void registrarFerramentaDeValidacao() {
  registrarCorpoDoCatalogo("validar_projeto", validarAtender);
}

} // namespace zerezi
