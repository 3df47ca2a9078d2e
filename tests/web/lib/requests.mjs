// The requests that the server tests send through each configuration, as the example site's
// pages send them.

export const alice = { user: 'alice', password: 'alice-web' };
export const mallory = { user: 'mallory', password: 'mallory-web' };

export const formPage = '/cgi-bin/pageserve?base=demo&filename=request.htm' +
  '&%24%24INPUTFIELDNAME1=OwnerName&%24%24INPUTFIELDVALUE1=Ann%20Lee';
// As the site's search form sends it: the pages' folder relative to the programs' folder.
export const search = '/cgi-bin/sitefind?base=demo&DOCUMENT_ROOT=..%2Fhtdocs%2Fdemo&SEARCH_ROOT_URL=%2Fdemo' +
  '&DIAGRAM_TARGET=_top&NONDIAGRAM_TARGET=_self&searchstring=invoice+clerk&search=or';
export const post = 'base=demo&formpostedstr=%3Ch2+id%3Dposted%3EPosted%3C%2Fh2%3E&BNUSERID=ALICE' +
  '&BNPASSWORD=wonderland&OwnerName=Ann+Lee&Subject=Through+the+server' +
  '&Description=Line+one%0D%0ALine+%22two%22';

// A client that sends a Basic header of its own choosing, outside the login area: the server
// never asked for it, so it must not name a web user.
export const forged = { headers: { Authorization: `Basic ${Buffer.from('alice:wrong').toString('base64')}` } };
