// What the long-missions settings write without their widgets: size labels,
// the policy fields' extra options and usage tags, and the executor dialog's
// id and token key, and the external executions' lines and typed numbers.
#include <gtest/gtest.h>

#include <algorithm>

#include "tests/comum/locale_com_virgula.hpp"
#include "ui/tarefas_longas_page/executor_no_formulario.hpp"
#include "ui/tarefas_longas_page/textos_dos_ajustes.hpp"

using namespace zerezi;

namespace {

const CampoDaPolitica& campo(const std::vector<CampoDaPolitica>& c, const std::string& nome) {
  auto it = std::find_if(c.begin(), c.end(), [&](const CampoDaPolitica& x) { return nome == x.nome; });
  EXPECT_NE(it, c.end()) << nome;
  return *it;
}

std::string rotuloDe(const CampoDaPolitica& c, const std::string& valor) {
  for (const auto& [v, r] : c.opcoes)
    if (v == valor) return r;
  return "<ausente>";
}

void tamanhos() {
  struct Caso {
    std::int64_t mb;
    const char* texto;
  };
  for (const Caso& c : {Caso{512, "512 MB"}, Caso{1023, "1023 MB"}, Caso{1024, "1 GB"}, Caso{3000, "2.9 GB"},
                        Caso{3072, "3 GB"}, Caso{51200, "50 GB"}})
    EXPECT_EQ(rotuloDeTamanho(c.mb), c.texto) << c.mb;
}

TEST(TextosDosAjustes, UmValorGuardadoForaDaListaEntraNelaEmOrdem) {
  LimitesTarefaLonga s{.simultaneas = 1, .processosLocais = 1, .processosPorTarefa = 16, .memoriaMb = 3000,
                       .cpuPercentual = 50, .reservaDiscoMb = 5120, .nice = 10};
  const auto campos = camposDaPolitica(s, s, ValoresDaPolitica{.orcamento = 2500});
  ASSERT_EQ(campos.size(), 11u);
  const auto& memoria = campo(campos, "campo-memoria");
  std::vector<std::string> valores;
  for (const auto& [v, r] : memoria.opcoes) valores.push_back(v);
  EXPECT_EQ(valores, (std::vector<std::string>{"512", "1024", "2048", "3000", "4096", "8192", "16384", "32768", "65536"}));
  EXPECT_EQ(memoria.atual, "3000");
  EXPECT_EQ(rotuloDe(memoria, "3000"), "2.9 GB");
  const auto& orcamento = campo(campos, "campo-orcamento");
  EXPECT_EQ(rotuloDe(orcamento, "2500"), "R$ 25.00");
  EXPECT_EQ(rotuloDe(orcamento, "0"), "Sem teto adicional");
  EXPECT_EQ(orcamento.atual, "2500");
  EXPECT_EQ(rotuloDe(campo(campos, "campo-cpu"), "100"), "Sem teto adicional");
  EXPECT_EQ(rotuloDe(campo(campos, "campo-cpu"), "70"), "70%");
  EXPECT_EQ(campo(campos, "campo-rede").atual, "permissoes");
  EXPECT_EQ(campo(campos, "campo-perda-ssh").atual, "aguardar");
}

TEST(TextosDosAjustes, OUsoIntensoComparaComORecomendado) {
  const LimitesTarefaLonga r{.simultaneas = 1, .processosLocais = 1, .processosPorTarefa = 16, .memoriaMb = 1024,
                             .cpuPercentual = 50, .reservaDiscoMb = 5120, .nice = 10};
  struct Caso {
    const char* nome;
    LimitesTarefaLonga s;
    bool intenso;
  };
  LimitesTarefaLonga duasA30 = r;
  duasA30.simultaneas = 2;
  duasA30.cpuPercentual = 30;
  LimitesTarefaLonga menosDisco = r;
  menosDisco.reservaDiscoMb = 2048;
  LimitesTarefaLonga maisProcessos = r;
  maisProcessos.processosPorTarefa = 32;
  for (const Caso& c : {Caso{"campo-cpu", r, false}, Caso{"campo-cpu", duasA30, true},
                        Caso{"campo-memoria", duasA30, true}, Caso{"campo-simultaneas", duasA30, true},
                        Caso{"campo-reserva", r, false}, Caso{"campo-reserva", menosDisco, true},
                        Caso{"campo-processos-por-tarefa", maisProcessos, true}}) {
    const auto campos = camposDaPolitica(c.s, r, {});
    EXPECT_EQ(campo(campos, c.nome).intenso, std::optional<bool>(c.intenso)) << c.nome;
  }
  EXPECT_FALSE(campo(camposDaPolitica(r, r, {}), "campo-duracao").intenso.has_value()) << "no tag";
}

void resumos() {
  const LimitesTarefaLonga l{.simultaneas = 2, .processosLocais = 2, .processosPorTarefa = 16, .memoriaMb = 3072,
                             .cpuPercentual = 25, .reservaDiscoMb = 5120, .nice = 10};
  EXPECT_EQ(resumoDoPerfil(l, {.nucleos = 8, .memoriaMb = 16384, .medido = true}),
            "Tarefas simultâneas: 2 · CPU: 50% · Núcleos lógicos: 8 · Memória por tarefa: 3.0 GB");
  EXPECT_EQ(resumoDoPerfil(l, {}), "Tarefas simultâneas: 2 · CPU: 50% · Memória por tarefa: 3.0 GB");
}

TEST(ExecutorNoFormulario, IdDoNomeEChaveDoToken) {
  for (const auto& [nome, slug] : std::vector<std::pair<std::string, std::string>>{
           {"Meu Build!", "meu-build"}, {"!!!", "executor"}, {"  CI -- Linux 2 ", "ci-linux-2"}, {"Ação", "a-o"}})
    EXPECT_EQ(slugDoExecutor(nome), slug) << nome;

  const auto novo = configuracaoDoFormulario({.nome = "Meu Build!", .endpoint = "https://b.example", .token = "  "},
                                             std::nullopt, 1700000000123);
  EXPECT_EQ(novo.id, "external.meu-build.1700000000123");
  EXPECT_EQ(novo.vaultReference, "") << "no token, no key";
  const auto comToken = configuracaoDoFormulario({.nome = "X", .endpoint = "https://b.example", .token = "segredo"},
                                                 std::nullopt, 5);
  EXPECT_EQ(comToken.vaultReference, "executor_external.x.5");

  ConfiguracaoExecutorExterno atual{.id = "external.x.5", .name = "X", .endpoint = "https://a", .vaultReference = "ref"};
  const auto editado = configuracaoDoFormulario({.nome = "Y", .endpoint = "https://b", .token = ""}, atual, 99);
  EXPECT_EQ(editado.id, "external.x.5");
  EXPECT_EQ(editado.vaultReference, "ref") << "an empty token keeps the stored one";
  EXPECT_EQ(editado.name, "Y");
}

TEST(TextosDosAjustes, LinhaDeUmaExecucaoExterna) {
  RegistroExecucaoExterna andando;
  andando.state = EstadoExecucaoExterna::rodando;
  andando.queuePosition = 3;
  RegistroExecucaoExterna pronta;
  pronta.state = EstadoExecucaoExterna::concluida;
  pronta.estimatedCostCents = 1250;
  pronta.artifacts = {{{"name", "a"}}, {{"name", "b"}}};
  RegistroExecucaoExterna falhou;
  falhou.state = EstadoExecucaoExterna::falhou;
  falhou.estimatedCostCents = 7;
  falhou.error = "sem disco";
  EXPECT_EQ(linhaDoRegistroExterno(andando, "CI"), "CI · Em execução · 3º na fila");
  EXPECT_EQ(linhaDoRegistroExterno(pronta, "CI"), "CI · Concluída · R$ 12.50 · 2 artefatos");
  EXPECT_EQ(linhaDoRegistroExterno(falhou, "external.x.1"), "external.x.1 · Falhou · R$ 0.07 · sem disco");
  EXPECT_EQ(textoDaEstimativa(std::nullopt), "Custo não informado pelo executor");
  EXPECT_EQ(textoDaEstimativa(500), "R$ 5.00");
}

void digitados() {
  struct Caso {
    const char* texto;
    std::int64_t minutos;
    std::int64_t centavos;
  };
  for (const Caso& c : {Caso{"90", 90, 9000}, Caso{" 12,5 ", 45, 1250}, Caso{"12.5", 45, 1250}, Caso{"", 45, 0},
                        Caso{"vinte", 45, 0}, Caso{"3x", 45, 0}, Caso{"-", 45, 0}}) {
    EXPECT_EQ(minutosDoTexto(c.texto), c.minutos) << c.texto;
    EXPECT_EQ(centavosDoTexto(c.texto), c.centavos) << c.texto;
  }
}

TEST(TextosDosAjustes, TamanhosEmMbOuGb) { tamanhos(); }

TEST(TextosDosAjustes, OResumoDoPerfilSoMostraNucleosMedidos) { resumos(); }

TEST(TextosDosAjustes, MinutosEOrcamentoDigitados) { digitados(); }

// GTK leaves LC_NUMERIC with a person's locale: sizes keep their point and a
// typed budget reads the same.
TEST(TextosDosAjustes, OsMesmosNumerosSobUmLocaleQueEscreveVirgula) {
  const teste::NumerosComVirgula virgula;
  if (!virgula.ativo()) GTEST_SKIP() << "no locale with a decimal comma can be made here";
  tamanhos();
  resumos();
  digitados();
}

} // namespace
