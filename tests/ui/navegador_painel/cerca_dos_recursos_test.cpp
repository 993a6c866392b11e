// What a page loads by itself passes the in-app browser's fence as its
// navigations do: images, fetch, XHR and WebSockets aimed at this computer
// never reach it, and a name is connected to the address it was tested at,
// so one that answers differently at the load reaches nothing.
#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include <string>

#include "base/tarefa.hpp"
#include "core/ferramentas/navegacao/navegadores.hpp"
#include "tests/comum/laco.hpp"
#include "tests/fakes/resolvedor_falso.hpp"
#include "tests/ui/navegador_painel/paginas_no_loopback.hpp"
#include "tests/ui/navegador_painel/painel_na_janela.hpp"
#include "tests/ui/vista/widgets.hpp"
#include "ui/navegador_painel/motor_webkit.hpp"
#include "ui/navegador_painel/navegador_painel.hpp"

using namespace zerezi;
using teste::PaginasAdmitidas;
using teste::PaginasNoLoopback;

namespace {

// Asks for an image, a fetch, an XHR and a WebSocket from each target, the
// page's own server last, and titles itself "pronto " and its host once all
// have ended.
std::string paginaQuePede(const std::string& alvosJs) {
  return "<html><head><title>carregando</title></head><body><script>"
         "const alvos=" +
         alvosJs +
         ";"
         "let faltam=0;const fim=()=>{if(--faltam===0)document.title='pronto '+location.host;};"
         "for(const [k,b] of Object.entries(alvos)){"
         " faltam+=4;"
         " const i=new Image();i.onload=fim;i.onerror=fim;i.src=b+'/img-'+k;"
         " fetch(b+'/fetch-'+k).then(fim,fim);"
         " const x=new XMLHttpRequest();x.onloadend=fim;x.open('GET',b+'/xhr-'+k);x.send();"
         " let w;try{w=new WebSocket((b||location.origin).replace(/^http/,'ws')+'/ws');}catch(e){fim();continue;}"
         " w.onopen=()=>w.close();w.onclose=fim;"
         "}</script></body></html>";
}

struct CercaDosRecursos : teste::PainelNaJanela {
  CercaDosRecursos() : PainelNaJanela("conversa-da-cerca-dos-recursos") {}
};

TEST_F(CercaDosRecursos, APageReachesItsOwnServerButNothingOnThisComputerByAnyKindOfRequest) {
  if (!temMotor()) GTEST_SKIP() << "the WebKitGTK plug-in is not in the bundle";
  fakes::ResolvedorFalso nomes;
  PaginasAdmitidas site;     // stands for a public site
  PaginasNoLoopback cercado; // what the fence must keep pages away from
  // Admitted as the site is, but another page's server: as a preview
  // server is to a site's page.
  PaginasAdmitidas outro;
  nomes.nome("publico.teste", {"127.0.0.1"});
  nomes.nome("cercado.teste", {"127.0.0.1"});
  const std::string q = std::to_string(cercado.porta);
  const std::string alvos = "{literal:'http://127.0.0.1:" + q + "',nome:'http://cercado.teste:" + q +
                            "',local:'http://localhost:" + q + "',rede:'http://192.168.0.1:" + q + "',outro:'" +
                            outro.base + "',proprio:''}";
  site.respostas["/pagina"] = [html = paginaQuePede(alvos)](SoupServerMessage* msg) {
    soup_server_message_set_status(msg, 200, nullptr);
    soup_server_message_set_response(msg, "text/html", SOUP_MEMORY_COPY, html.data(), html.size());
  };
  // Served by name as a site is, and by the address the fence admitted.
  const std::string paginas[] = {"http://publico.teste:" + std::to_string(site.porta) + "/pagina",
                                 site.base + "/pagina"};
  SessaoDeNavegador& s = sessao();
  int vez = 0;
  for (const auto& pagina : paginas) {
    SCOPED_TRACE(pagina);
    ++vez;
    s.abrirUrl(pagina);
    const std::string pronto = "pronto " + pagina.substr(7, pagina.find('/', 7) - 7);
    ASSERT_TRUE(teste::esperarAte([&] { return s.ativa().titulo == pronto; }, std::chrono::seconds(30)))
        << s.ativa().titulo << " " << erro();
    for (const char* caminho : {"/img-proprio", "/fetch-proprio", "/xhr-proprio", "/ws"})
      EXPECT_EQ(site.porCaminho[caminho], vez) << caminho;
    EXPECT_EQ(site.socketsAbertos, vez);
    EXPECT_EQ(cercado.todos(), 0) << "nothing reaches this computer";
    EXPECT_EQ(outro.todos(), 0) << "nor another page's server";
  }
  EXPECT_EQ(erro(), "");
}

// The name is resolved again at the load: the answer given then is the one
// tested and connected to, so a name that turns to a fenced address between
// the check and the load reaches nothing.
TEST_F(CercaDosRecursos, ANameThatTurnsToAFencedAddressAfterTheCheckReachesNothing) {
  if (!temMotor()) GTEST_SKIP() << "the WebKitGTK plug-in is not in the bundle";
  fakes::ResolvedorFalso nomes;
  PaginasAdmitidas site;
  // The same port on another loopback address, which the fence does not admit.
  PaginasNoLoopback cercado("127.0.0.2", site.porta);
  ASSERT_EQ(cercado.porta, site.porta);
  nomes.nome("troca.teste", {"127.0.0.1"});
  nomes.depoisDaPrimeira("troca.teste", {"127.0.0.2"});
  SessaoDeNavegador& s = sessao();
  s.abrirUrl("http://troca.teste:" + std::to_string(site.porta) + "/pagina");
  ASSERT_TRUE(teste::esperarAte([&] { return !erro().empty(); }, std::chrono::seconds(30))) << s.ativa().titulo;
  EXPECT_GE(nomes.consultas("troca.teste"), 2) << "the load asked the name again";
  EXPECT_EQ(cercado.todos(), 0);
  EXPECT_EQ(site.todos(), 0) << "nor was the first answer used";
  EXPECT_NE(s.ativa().titulo, "Página pagina");

  // A name that keeps its answer loads as before.
  nomes.nome("fixo.teste", {"127.0.0.1"});
  s.abrirUrl("http://fixo.teste:" + std::to_string(site.porta) + "/pagina");
  EXPECT_TRUE(teste::esperarAte([&] { return s.ativa().titulo == "Página pagina"; }, std::chrono::seconds(30)))
      << erro();
  EXPECT_EQ(cercado.todos(), 0);
}

} // namespace
