#include "app/chat/estado_vazio.hpp"

#include <glib.h>

#include "base/texto.hpp"
#include "textos/idioma.hpp"

namespace zerezi::estado_vazio {

ContextoVisual contextoVisual(ModoDaConversa modo) {
  if (modo.zu) return ContextoVisual::zuSuporte;
  return modo.codigo ? ContextoVisual::vibeCoding : ContextoVisual::chatAgent;
}

std::vector<Sugestao> sugestoes(ContextoVisual contexto) {
  switch (contexto) {
  case ContextoVisual::zuSuporte:
    return {{"Consultar vendas", "org.gnome.Settings-sharing-symbolic", "Consulte as vendas e me mostre: "},
            {"Gerenciar eventos", "x-office-calendar-symbolic", "Preciso cuidar deste evento: "},
            {"Hospedagem e suporte", "help-browser-symbolic", "Preciso de ajuda com hospedagem ou suporte: "},
            {"Criar um relatório", "x-office-spreadsheet-symbolic", "Crie um relatório sobre: "}};
  case ContextoVisual::vibeCoding:
    return {{"Criar uma funcionalidade", "list-add-symbolic", "Quero criar esta funcionalidade: "},
            {"Corrigir um bug", "dialog-warning-symbolic", "Encontre, corrija e teste este problema: "},
            {"Revisar um projeto", "object-select-symbolic", "Revise este projeto e sugira melhorias: "},
            {"Testar e melhorar", "system-run-symbolic", "Teste o que já existe e corrija as falhas: "}};
  case ContextoVisual::chatAgent: break;
  }
  return {{"Explicar um assunto", "accessories-dictionary-symbolic", "Me explique de um jeito claro e no meu nível: "},
          {"Escrever ou revisar", "document-edit-symbolic", "Escreva ou revise este texto: "},
          {"Resumir e organizar", "view-list-symbolic", "Resuma e organize em tópicos: "},
          {"Planejar uma ideia", "dialog-information-symbolic", "Me ajude a planejar esta ideia: "}};
}

std::vector<EscolhaDoModo> opcoesDaBifurcacao(ModosAlemDoChat modos) {
  std::vector<EscolhaDoModo> r{
      {OpcaoDoModo::conversar, "modo-so-conversar", "Vou só conversar",
       "Perguntar, escrever, resumir, entender. Sem mexer em nada na sua máquina.", "user-available-symbolic",
       0xFFF59E0Bu},
      {OpcaoDoModo::codar, "modo-codar", "Vou codar",
       "A IA mexe em arquivos e roda comando. Você escolhe a pasta: deste aparelho, de um servidor ou de outro "
       "aparelho seu.",
       "utilities-terminal-symbolic", 0xFF2563EBu},
  };
  if (modos.zu)
    r.push_back({OpcaoDoModo::zu, "modo-zu", "Vou falar com a ZU",
                 "Atendimento, eventos, vendas e serviços da sua conta, com as ferramentas da ZU.",
                 "help-browser-symbolic", 0xFF16A34Au});
  if (modos.mcp)
    r.push_back({OpcaoDoModo::mcp, "modo-mcp", "Vou usar um MCP",
                 "Escolha quais conectores e ferramentas externas ficam disponíveis nesta conversa.",
                 "network-workgroup-symbolic", 0xFF0F766Eu});
  return r;
}

DisposicaoDaBifurcacao disposicaoDaBifurcacao(std::optional<int> larguraDisponivel, int larguraDaJanela) {
  return larguraDisponivel.value_or(larguraDaJanela) >= kLarguraDaGrade ? DisposicaoDaBifurcacao::grade
                                                                        : DisposicaoDaBifurcacao::lista;
}

std::string primeiroNome(const std::optional<std::string>& nome) {
  const std::string limpo = base::aparar(nome.value_or(""));
  std::size_t fim = 0;
  while (fim < limpo.size() && !g_ascii_isspace(limpo[fim])) ++fim;
  return limpo.substr(0, fim);
}

std::string convite(SituacaoDoVazio situacao, ContextoVisual contexto) {
  if (!situacao.temProvedor) return t("Conecte um provedor para começar");
  if (situacao.precisaEscolherModo) return t("Como você quer usar o Zerezi hoje?");
  switch (contexto) {
  case ContextoVisual::zuSuporte: return t("Me conte como a ZU pode ajudar você hoje.");
  case ContextoVisual::vibeCoding: return t("Me conte o que você quer criar, corrigir ou testar.");
  case ContextoVisual::chatAgent: break;
  }
  return t("Me conte o que você quer conversar, escrever ou entender.");
}

AcaoDoVazio acaoDoVazio(SituacaoDoVazio situacao) {
  if (!situacao.temProvedor) return AcaoDoVazio::adicionarChave;
  if (situacao.precisaEscolherModo) return AcaoDoVazio::bifurcacao;
  if (situacao.aguardandoLugar) return AcaoDoVazio::escolherPasta;
  return AcaoDoVazio::sugestoes;
}

Margens margens(bool janelaLarga) { return janelaLarga ? Margens{28, 28} : Margens{20, 18}; }

int tamanhoDoConvite(bool janelaLarga) { return janelaLarga ? 18 : 16; }

} // namespace zerezi::estado_vazio
